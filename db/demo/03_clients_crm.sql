-- CRM contacts (surnames beginning with Á, Ö and Ű stand under A, O and U on the letter bar), a
-- questionnaire, the loyalty groups, and four weeks of entries and exits for some clients (days
-- counted back from today), which the demo's loyalty award counts.

INSERT INTO kv_crm_ugyfelek (cu_id, cu_nevelotag, cu_vezeteknev, cu_keresztnev, cu_szuletett_datum,
  cu_szuletett_varos, cu_massag, cu_suly, cu_orszag, cu_varos, cu_irsz, cu_ut, cu_hsz, cu_tel, cu_fax,
  cu_mobil, cu_email, cu_web, cu_munkatel, cu_munkahely, cu_munkacim, cu_adoszam, cu_rendszam,
  cu_szamlaszam, cu_nem, cu_media) VALUES
  (1, 'Dr.', 'Ádám', 'Krisztina', '19790214', 'Szeged', 168, 58, 'Magyarország', 'Budapest', 1118,
   'Villányi út', '12', '+36 1 301 0001', '', '+36 30 301 0001', 'krisztina.adam@example.hu', '',
   '+36 1 555 0101', 'Budai Rendelő', '1118 Budapest, Villányi út 20.', '', '', '', 1, 'Ajánlás'),
  (2, '', 'Ördögh', 'Tamás', '19850612', 'Pécs', 182, 84, 'Magyarország', 'Budaörs', 2040,
   'Szabadság út', '40', '', '', '+36 30 301 0002', 'tamas.ordogh@example.hu', 'https://ordogh.example',
   '', 'Ördögh Bt.', '2040 Budaörs, Szabadság út 40.', '21234567-2-13', 'C-002', '', 0, 'Internet'),
  (3, '', 'Űrmösi', 'Lili', '19960930', 'Budapest', 165, 55, 'Magyarország', 'Budapest', 1065,
   'Nagymező utca', '7', '', '', '+36 30 301 0003', 'lili.urmosi@example.hu', '', '', '', '', '', '', '', 1,
   'Szórólap'),
  (4, '', 'Kerekes', 'Gábor', '19700105', 'Győr', 176, 90, 'Magyarország', 'Győr', 9021,
   'Baross Gábor út', '3', '+36 96 301 004', '+36 96 301 005', '', 'gabor.kerekes@example.hu', '', '',
   'Kerekes és Társa Kft.', '9021 Győr, Baross Gábor út 3.', '23456789-2-08', '', '11600006-00000000-12345678',
   0, ''),
  (5, '', 'Ónodi', 'Eszter', '19911120', 'Eger', 170, 61, 'Magyarország', 'Budapest', 1136,
   'Pannónia utca', '19', '', '', '+36 30 301 0005', 'eszter.onodi@example.hu', '', '', '', '', '', '', '', 1,
   'Internet'),
  (6, '', 'Lengyel', 'Márton', '', '', 0, 0, 'Magyarország', 'Érd', 2030, 'Budai út', '22', '', '',
   '+36 30 301 0006', 'marton.lengyel@example.hu', '', '', '', '', '', '', '', 0, '');

INSERT INTO kv_crm_kerdoiv_fejlec (ckf_id, ckf_kerdoiv_neve, ckf_login, ckf_datum) VALUES
  (1, 'Elégedettségi kérdőív', 'bela', NOW());

INSERT INTO kv_crm_kerdes (ck_id, ckf_id, ck_kerdes, ck_tipus) VALUES
  (1, 1, 'Mennyire elégedett a klub szolgáltatásaival?', 4),
  (2, 1, 'Mely szolgáltatásainkat veszi igénybe?', 1),
  (3, 1, 'Ajánlaná a klubot ismerőseinek?', 3),
  (4, 1, 'Mit tehetnénk jobban?', 2);

INSERT INTO kv_crm_kerdes_tipus (ckt_id, ck_id, ckf_id, ckt_szoveg) VALUES
  (1, 2, 1, 'Konditerem'),
  (2, 2, 1, 'Csoportos órák'),
  (3, 2, 1, 'Szauna'),
  (4, 2, 1, 'Büfé'),
  (5, 3, 1, 'Igen'),
  (6, 3, 1, 'Nem');

INSERT INTO kv_pontcsoportok (pcs_id, pcs_tol, pcs_ig, pcs_megnevezes) VALUES
  (1, 0, 9, 'Új tag'),
  (2, 10, 29, 'Törzsvendég'),
  (3, 30, 1000000, 'Hűséges tag');

-- Points collected before.
UPDATE kv_users SET u_kedv_pont = 12 WHERE u_id IN (3, 6, 9);
UPDATE kv_users SET u_kedv_pont = 35 WHERE u_id IN (1, 13);

-- Clients 1 to 12 come in on every first, second, third or fourth day of the last four weeks (client 1
-- every day, client 2 every other day ...) and leave the same day.
INSERT INTO kv_kibe_lepesek (kb_user, kb_irany, kb_datum)
SELECT c.seq, d.dir, DATE_FORMAT(CURDATE() - INTERVAL s.seq DAY, '%Y%m%d')
FROM seq_1_to_12 c
JOIN seq_0_to_27 s ON s.seq % (1 + (c.seq - 1) % 4) = 0
JOIN (SELECT 0 AS dir UNION ALL SELECT 1) d
ORDER BY s.seq DESC, c.seq, d.dir;
