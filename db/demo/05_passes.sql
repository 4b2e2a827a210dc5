-- The demo club's price categories, pass templates with their prices per category, and discount rules.
-- (The product prices in these categories come with the buffet's demo rows.)

-- Normál is the default; students and pensioners get their own prices and smaller limits on the
-- balance.
INSERT INTO kv_arkategoriak (ak_id, ak_nev, ak_priority, ak_negtart, ak_negmax, ak_default, kv_klubid) VALUES
  (1, 'Normál', 1, 10000, 5000, 1, 1),
  (2, 'Diák', 5, 3000, 2000, 0, 1),
  (3, 'Nyugdíjas', 9, 3000, 1000, 0, 1);

-- The young swimmers pay as students, the seniors' gym class as pensioners; two members have a
-- category of their own.
UPDATE kv_ucsoportok SET ucs_arkategoria = 2 WHERE ucs_id = 3;
UPDATE kv_ucsoportok SET ucs_arkategoria = 3 WHERE ucs_id = 4;
UPDATE kv_users SET u_arkategoria = 2 WHERE u_id IN (4, 11);

-- Templates of occasions, of days, a group-class one (type 2), a limited one, a morning one off peak
-- and one sold by instalments; all listed under the product group "Bérletek" (4), VAT 1 (27 %).
INSERT INTO kv_berletmintak (bm_id, bm_name, bm_alkalmak, bm_napok, bm_csoportos, bm_afa, bm_vonalkod,
  bm_cikkcsop, bm_aktiv, kv_klubid, bm_vezerlo_szolg, bm_tol, bm_ig, bm_csucsidon_kivul, bm_ucsop_egyenleg,
  bm_ossz_db, bm_akt_db, bm_reszlet, bm_reszlet_ar) VALUES
  (1, '10 alkalmas bérlet', 10, 60, 1, 1, '00000001', 4, 1, 1, 0, '0000', '0000', 0, 1, 0, 0, 0, 0),
  (2, 'Havi bérlet', 0, 30, 1, 1, '00000002', 4, 1, 1, 0, '0000', '0000', 0, 1, 0, 0, 0, 0),
  (3, 'Jóga 8 alkalom', 8, 30, 2, 1, '00000003', 4, 1, 1, 0, '0000', '0000', 0, 1, 0, 0, 0, 0),
  (4, 'Nyári bérlet (limitált)', 12, 90, 1, 1, '00000004', 4, 1, 1, 0, '0000', '0000', 0, 0, 20, 0, 0, 0),
  (5, 'Délelőtti bérlet', 0, 30, 1, 1, '00000005', 4, 1, 1, 0, '0600', '1200', 1, 0, 0, 0, 0, 0),
  (6, 'Éves bérlet részletre', 0, 365, 1, 1, '00000006', 4, 1, 1, 0, '0000', '0000', 0, 0, 0, 0, 1, 15000),
  (7, 'Régi napijegy', 1, 1, 1, 1, '00000007', 4, 0, 1, 0, '0000', '0000', 0, 0, 0, 0, 0, 0);

INSERT INTO kv_bm_arkat (bma_berletminta, bma_arkat, bma_brutto) VALUES
  (1, 1, 19000), (1, 2, 15000), (1, 3, 14000),
  (2, 1, 16500), (2, 2, 12900), (2, 3, 11900),
  (3, 1, 18000), (3, 2, 14400),
  (4, 1, 24000), (4, 2, 19900), (4, 3, 19900),
  (5, 1, 9900), (5, 3, 7900),
  (6, 1, 165000),
  (7, 1, 2500);

-- Students get 10 % off; passes are 15 % cheaper for a month from a week ago; the members of the
-- company group get 2000 off; faithful members get 5 % back onto their balance.
INSERT INTO kv_globalkedv (gk_id, gk_szazalek, gk_osszeg, gk_visszaforgat, gk_interval, gk_start, gk_stop,
  gk_user, gk_ucsop, gk_arkat, gk_cikkat, gk_cikkcsop, gk_pontcsop, gk_login, kv_klubid) VALUES
  (1, 10, 0, 0, 0, CURDATE(), CURDATE(), 0, 0, 2, 0, 0, 0, 'anna', 1),
  (2, 15, 0, 0, 1, CURDATE() - INTERVAL 7 DAY, CURDATE() + INTERVAL 23 DAY, 0, 0, 0, 0, 4, 0, 'anna', 1),
  (3, 0, 2000, 0, 0, CURDATE(), CURDATE(), 0, 2, 0, 0, 0, 0, 'anna', 1),
  (4, 5, 0, 1, 0, CURDATE(), CURDATE(), 0, 0, 0, 0, 0, 3, 'anna', 1);
