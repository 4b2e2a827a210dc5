-- The demo club's entry road: trainers and an instructor, two trainer pass templates, passes of every
-- kind (personal, of a group, by occasions and by days, off peak, instalment on and off, starting
-- tomorrow, one occasion left, with a trainer), the peak periods of the week and a yoga class today.
-- The entries themselves are made by the demo step of app/demo/demo_entries.cpp.

INSERT INTO kv_users (u_id, u_kategoria, u_vonalkod, u_tgsid, u_vezeteknev, u_keresztnev, u_nem, kv_klubid) VALUES
  (40, 7, '00000040', 'K1040', 'Erős', 'Tamás', 0, 1),
  (41, 6, '00000041', 'K1041', 'Fitt', 'Kinga', 1, 1),
  (42, 5, '00000042', 'K1042', 'Lendület', 'Zoltán', 0, 1);

INSERT INTO kv_berletmintak (bm_id, bm_name, bm_alkalmak, bm_napok, bm_csoportos, bm_afa, bm_vonalkod, bm_cikkcsop,
  bm_aktiv, kv_klubid) VALUES
  (8, 'Személyi edzés 10 alkalom', 10, 90, 4, 1, '00000008', 4, 1, 1),
  (9, 'Edzői bérlet 5 alkalom', 5, 60, 5, 1, '00000009', 4, 1, 1);
INSERT INTO kv_bm_arkat (bma_berletminta, bma_arkat, bma_brutto) VALUES (8, 1, 89000), (9, 1, 32000);

INSERT INTO kv_berletek (b_id, b_minta, b_user, b_csoport, b_alkalmak, b_akt_alk, b_napok, b_tol, b_ig, b_brutto,
  b_eladas, b_allapot, b_login, b_fizmod, b_aktiv, b_osszbelep) VALUES
  (101, 1, 1, 0, 10, 7, 60, DATE_FORMAT(CURDATE() - INTERVAL 20 DAY, '%Y%m%d'), DATE_FORMAT(CURDATE() + INTERVAL 40 DAY, '%Y%m%d'), 19000, NOW(), 0, 'anna', 1, 1, 3),
  (102, 2, 2, 0, 0, 0, 30, DATE_FORMAT(CURDATE() - INTERVAL 25 DAY, '%Y%m%d'), DATE_FORMAT(CURDATE() + INTERVAL 5 DAY, '%Y%m%d'), 16500, NOW(), 0, 'anna', 1, 1, 12),
  (103, 3, 3, 0, 8, 8, 30, DATE_FORMAT(CURDATE(), '%Y%m%d'), DATE_FORMAT(CURDATE() + INTERVAL 30 DAY, '%Y%m%d'), 18000, NOW(), 0, 'anna', 1, 1, 0),
  (104, 3, 0, 1, 8, 6, 30, DATE_FORMAT(CURDATE() - INTERVAL 3 DAY, '%Y%m%d'), DATE_FORMAT(CURDATE() + INTERVAL 27 DAY, '%Y%m%d'), 18000, NOW(), 0, 'anna', 1, 1, 2),
  (105, 2, 0, 2, 0, 0, 30, DATE_FORMAT(CURDATE() - INTERVAL 1 DAY, '%Y%m%d'), DATE_FORMAT(CURDATE() + INTERVAL 29 DAY, '%Y%m%d'), 16500, NOW(), 0, 'anna', 5, 1, 0),
  (106, 1, 0, 3, 10, 10, 60, DATE_FORMAT(CURDATE() - INTERVAL 1 DAY, '%Y%m%d'), DATE_FORMAT(CURDATE() + INTERVAL 59 DAY, '%Y%m%d'), 15000, NOW(), 0, 'anna', 1, 1, 0),
  (107, 5, 5, 0, 0, 0, 30, DATE_FORMAT(CURDATE() - INTERVAL 2 DAY, '%Y%m%d'), DATE_FORMAT(CURDATE() + INTERVAL 28 DAY, '%Y%m%d'), 9900, NOW(), 0, 'anna', 1, 1, 1),
  (108, 6, 6, 0, 0, 0, 365, DATE_FORMAT(CURDATE() - INTERVAL 40 DAY, '%Y%m%d'), DATE_FORMAT(CURDATE() + INTERVAL 325 DAY, '%Y%m%d'), 15000, NOW(), 0, 'anna', 8, 1, 9),
  (109, 6, 7, 0, 0, 0, 365, DATE_FORMAT(CURDATE() - INTERVAL 70 DAY, '%Y%m%d'), DATE_FORMAT(CURDATE() + INTERVAL 295 DAY, '%Y%m%d'), 15000, NOW(), 0, 'anna', 8, 0, 20),
  (110, 2, 11, 0, 0, 0, 30, DATE_FORMAT(CURDATE() + INTERVAL 1 DAY, '%Y%m%d'), DATE_FORMAT(CURDATE() + INTERVAL 31 DAY, '%Y%m%d'), 16500, NOW(), 0, 'anna', 1, 1, 0),
  (111, 1, 12, 0, 10, 1, 60, DATE_FORMAT(CURDATE() - INTERVAL 50 DAY, '%Y%m%d'), DATE_FORMAT(CURDATE() + INTERVAL 10 DAY, '%Y%m%d'), 19000, NOW(), 0, 'anna', 1, 1, 9),
  (112, 8, 15, 0, 10, 10, 90, DATE_FORMAT(CURDATE(), '%Y%m%d'), DATE_FORMAT(CURDATE() + INTERVAL 90 DAY, '%Y%m%d'), 89000, NOW(), 0, 'anna', 2, 1, 0),
  (113, 9, 18, 0, 5, 5, 60, DATE_FORMAT(CURDATE(), '%Y%m%d'), DATE_FORMAT(CURDATE() + INTERVAL 60 DAY, '%Y%m%d'), 32000, NOW(), 0, 'anna', 1, 1, 0);

-- Peak time: weekday evenings and Saturday morning.
INSERT INTO kv_csucsidok (csucs_day, csucs_tol, csucs_ig) VALUES
  (0, '1700', '2000'), (1, '1700', '2000'), (2, '1700', '2000'), (3, '1700', '2000'), (4, '1700', '2000'),
  (5, '0900', '1200');

-- The yoga room's timetable of this week with a class every day at 18:00.
-- The timetable's year is the ISO week-year of its week (YEARWEEK mode 3), as the desk looks for it.
INSERT INTO kv_termek (terem_id, terem_name, terem_ferohely, terem_orarendben, terem_tol, terem_ig, terem_idohossz,
  kv_klubid) VALUES (1, 'Jógaterem', 12, 1, '060000', '220000', 30, 1);
INSERT INTO kv_oratipus (ot_id, ot_name, ot_hossz, kv_klubid) VALUES (1, 'Jóga', 60, 1);
INSERT INTO kv_orarendek (or_id, or_year, or_week, or_terem, kv_klubid)
  VALUES (1, YEARWEEK(CURDATE(), 3) DIV 100, WEEK(CURDATE(), 3), 1, 1);
INSERT INTO kv_hetiorarend (ho_orarendid, ho_nap, ho_idopont_tol, ho_idopont_ig, ho_oratipus, ho_tanar, ho_terem,
  ho_sorok, ho_ferohely, ho_szabad, kv_klubid)
SELECT 1, seq, '1800', '1900', 1, 42, 1, 2, 12, 12, 1 FROM seq_0_to_6;
