-- The demo club's second cash register, at the buffet counter. Its last shift was yesterday (opened,
-- booked and closed by the demo builder), so the buffet's first login shows the register opening screen
-- for it.

INSERT INTO kv_penztarak (pz_id, pz_name, kv_klubid) VALUES
  (2, 'Büfé pénztár', 1);
