-- The demo's second club with its reception register and buffet store; the demo builder books three
-- months of both clubs' business, which the daily statistics compare. The club may be there already
-- (the clubs' own demo rows): then it stays as it is.

INSERT IGNORE INTO kv_klubid (ki_id, ki_name, ki_cim, ki_cegnev, ki_adoszam, ki_szamlaszam, ki_email) VALUES
  (2, 'Kelvorat Fiók Klub', '1117 Budapest, Példa utca 7.', 'Demo Sport Kft.', '12345678-2-42',
   '11111111-22222222-33333333', 'fiok@demo-klub.example');

INSERT INTO kv_penztarak (pz_name, kv_klubid)
  SELECT 'Fiók recepció', 2 FROM DUAL WHERE NOT EXISTS (SELECT 1 FROM kv_penztarak WHERE kv_klubid = 2);

INSERT INTO kv_raktarak (rakt_name, kv_klubid)
  SELECT 'Fiók büfé raktár', 2 FROM DUAL WHERE NOT EXISTS (SELECT 1 FROM kv_raktarak WHERE kv_klubid = 2);
