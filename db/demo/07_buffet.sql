-- The demo club's buffet: product groups with their icons (db/demo/icon, copied into the demo home's
-- icon folder by scripts/run), a dozen products priced in two price categories, a further bar code, a
-- store restriction and a back room beside the buffet's store. The opening stock of both stores is a
-- goods receipt that the demo builder books through the program (app/demo/demo_products.cpp).

INSERT IGNORE INTO kv_arkategoriak (ak_id, ak_nev, ak_priority, ak_negtart, ak_negmax, ak_default) VALUES
  (1, 'Normál', 0, 0, 0, 1),
  (2, 'Diák', 1, 0, 0, 0);

INSERT IGNORE INTO kv_machine_type (mat_id, mat_type_name) VALUES
  (1, 'Szolárium');

INSERT INTO kv_raktarak (rakt_id, rakt_name, kv_klubid) VALUES
  (2, 'Hátsó raktár', 1);

-- The captions of the icon folders' tabs.
INSERT IGNORE INTO kv_lng_text (lt_lngcode, lt_code, lt_text) VALUES
  ('HU', 'italok', 'Italok'),
  ('EN', 'italok', 'Drinks'),
  ('HU', 'etelek', 'Ételek'),
  ('EN', 'etelek', 'Food'),
  ('HU', 'kiegeszitok', 'Kiegészítők'),
  ('EN', 'kiegeszitok', 'Extras'),
  ('HU', 'berletek', 'Bérletek'),
  ('EN', 'berletek', 'Passes');

INSERT INTO kv_cikkcsop (ccs_id, ccs_name, ccs_ikon, ccs_bufe, ccs_berletminta, ccs_button, kv_klubid) VALUES
  (1, 'Italok', 'italok\\kola.bmp', 1, 0, 'Italok', 1),
  (2, 'Ételek', 'etelek\\szendvics.bmp', 1, 0, 'Ételek', 1),
  (3, 'Kiegészítők', 'kiegeszitok\\torolkozo.bmp', 1, 0, 'Kiegészítők', 1),
  (4, 'Bérletek', 'berletek\\berlet.bmp', 0, 1, 'Bérletek', 1);

-- Category 1 sold, 2 sold and counted at stocktaking, 3 lent only, 4 sold and lent. VAT 1 is 27 %,
-- 3 is 5 %.
INSERT INTO kv_cikk (c_id, c_name, c_csid, c_kategoria, c_afa, c_vonalkod, c_icon, c_button, c_min, c_max, c_stand,
  c_percek, c_mach_type, c_vtsz, c_utolsobeker, kv_klubid) VALUES
  (1, 'Coca-Cola 0,5 l', 1, 2, 1, '0000001', 'italok\\kola.bmp', 'Kóla', 12, 48, 1, 0, 0, 2202, 0, 1),
  (2, 'Ásványvíz 0,5 l', 1, 2, 1, '0000002', 'italok\\viz.bmp', 'Víz', 12, 60, 1, 0, 0, 2201, 0, 1),
  (3, 'Energiaital 0,25 l', 1, 2, 1, '0000003', 'italok\\energia.bmp', 'Energia', 6, 24, 1, 0, 0, 2202, 0, 1),
  (4, 'Kávé', 1, 1, 1, '0000004', 'italok\\kave.bmp', 'Kávé', 0, 0, 0, 0, 0, 0, 0, 1),
  (5, 'Tea', 1, 1, 1, '0000005', 'italok\\tea.bmp', 'Tea', 0, 0, 0, 0, 0, 0, 0, 1),
  (6, 'Fehérjeturmix', 1, 1, 1, '0000006', 'italok\\turmix.bmp', 'Turmix', 0, 0, 0, 0, 0, 0, 0, 1),
  (7, 'Szendvics', 2, 2, 3, '0000007', 'etelek\\szendvics.bmp', 'Szendvics', 5, 20, 1, 0, 0, 1905, 0, 1),
  (8, 'Fehérjeszelet', 2, 2, 1, '0000008', 'etelek\\szelet.bmp', 'Szelet', 10, 40, 1, 0, 0, 1704, 0, 1),
  (9, 'Banán', 2, 2, 3, '0000009', 'etelek\\banan.bmp', 'Banán', 5, 30, 1, 0, 0, 803, 0, 1),
  (10, 'Törölköző bérlés', 3, 4, 1, '00000010', 'kiegeszitok\\torolkozo.bmp', 'Törölköző', 0, 0, 0, 0, 0, 0, 0, 1),
  (11, 'Szolárium 10 perc', 3, 1, 1, '00000011', 'kiegeszitok\\szolarium.bmp', 'Szolárium', 0, 0, 0, 10, 1, 0, 0, 1),
  (12, 'Lakat', 3, 3, 1, '00000012', '', 'Lakat', 0, 0, 0, 0, 0, 0, 0, 1),
  (13, 'Edzés', 4, 1, 1, '00000013', 'berletek\\berlet.bmp', 'Edzés', 0, 0, 0, 0, 0, 0, 0, 1);

INSERT INTO kv_cikkarak (car_cikk, car_arkat, car_brutto) VALUES
  (1, 1, 450), (1, 2, 400),
  (2, 1, 300), (2, 2, 250),
  (3, 1, 690), (3, 2, 620),
  (4, 1, 450), (4, 2, 380),
  (5, 1, 350), (5, 2, 300),
  (6, 1, 990), (6, 2, 890),
  (7, 1, 890), (7, 2, 790),
  (8, 1, 650), (8, 2, 590),
  (9, 1, 200), (9, 2, 180),
  (10, 1, 500), (10, 2, 400),
  (11, 1, 1200), (11, 2, 1000),
  (13, 1, 2500), (13, 2, 2000);

-- The cola's EAN code on the can, found before its own code.
INSERT INTO kv_cikk_vonalkod (cv_id, cv_cikk_id, cv_vonalkod) VALUES
  (1, 1, '5449000000996');

-- Sandwiches are made and kept at the counter: no receipt into the back room and no transfer there.
INSERT INTO kv_cikk_mozg_rakt (cr_id, cr_cikkid, cr_raktarid, cr_mozg, cr_bevet) VALUES
  (1, 7, 2, 2, 2);
