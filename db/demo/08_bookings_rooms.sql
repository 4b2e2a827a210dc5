-- The demo club's pass for its courts: a template of the room-booking kind (type 3), whose owner the
-- desk's F5 sends to the room booking grid. The demo's step sells it and books its weekly hour.

INSERT INTO kv_berletmintak (bm_id, bm_name, bm_alkalmak, bm_napok, bm_csoportos, bm_afa, bm_vonalkod,
  bm_cikkcsop, bm_aktiv, kv_klubid) VALUES
  (10, 'Teniszbérlet 8 alkalom', 8, 60, 3, 1, '00000010', 4, 1, 1);
INSERT INTO kv_bm_arkat (bma_berletminta, bma_arkat, bma_brutto) VALUES (10, 1, 36000), (10, 2, 28800);
