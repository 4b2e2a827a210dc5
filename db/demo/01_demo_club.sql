-- A small demo club: one club, one cash register (open) and one store. The workstation's ini file that
-- scripts/run writes names them with these ids and names. The operators and their accounts are
-- created by scripts/run, with passwords of their own.

INSERT INTO kv_klubid (ki_id, ki_name, ki_cim, ki_cegnev, ki_adoszam, ki_szamlaszam, ki_email) VALUES
  (1, 'Kelvorat Demo Klub', '1111 Budapest, Minta utca 1.', 'Demo Sport Kft.', '12345678-2-42',
   '11111111-22222222-33333333', 'info@demo-klub.example');

INSERT INTO kv_penztarak (pz_id, pz_name, kv_klubid) VALUES
  (1, 'Recepció pénztár', 1);

INSERT INTO kv_raktarak (rakt_id, rakt_name, kv_klubid) VALUES
  (1, 'Büfé raktár', 1);

-- The register is open: its newest row is an opening of 20 000 Ft.
INSERT INTO kv_pzaras (pz_date, pz_nyitas, pz_penztar, kv_klubid, pz_login, pz_bevetel, pz_egyenleg) VALUES
  (NOW(), 1, 1, 1, 'demo', 20000, 20000);
