-- The demo club's second cash register, at the buffet counter: it has never been opened, so the
-- buffet's first login shows the register opening screen for it.

INSERT INTO kv_penztarak (pz_id, pz_name, kv_klubid) VALUES
  (2, 'Büfé pénztár', 1);
