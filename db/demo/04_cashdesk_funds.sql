-- The health funds that the demo club's invoices can be made out to.

INSERT INTO kv_ep (ep_id, ep_nev, ep_cim, ep_szamlaszam, kv_klubid) VALUES
  (1, 'Vitalitás Egészségpénztár', '1055 Budapest, Falk Miksa utca 12.', '11700000-20000000-00000001', 1),
  (2, 'Életút Önkéntes Egészségpénztár', '6720 Szeged, Kárász utca 4.', '', 1);
