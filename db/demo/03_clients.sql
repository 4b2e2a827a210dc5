-- Demo clients and client groups: a club with members. Bar codes are the ones the client screen
-- gives (six zeros and the id), cards start with K. Surnames cover the accented initials (Ö, Ő, Ü, Ű,
-- Ú, Á, É) that the letter bar folds to their plain letters.

INSERT INTO kv_media (md_id, md_media) VALUES
  (1, 'Ismerős ajánlotta'),
  (2, 'Internet'),
  (3, 'Szórólap');

INSERT INTO kv_users (u_id, u_kategoria, u_vonalkod, u_tgsid, u_vezeteknev, u_keresztnev, u_szuletett, u_nem,
  u_orszag, u_varos, u_irsz, u_ut, u_hsz, u_tel, u_mobil, u_email, u_foglalhat, u_nyilatkozat, u_egyenleg,
  u_sorszam, kv_klubid, u_tagkod, u_media, u_reg_date) VALUES
  (1, 1, '0000001', 'K1001', 'Kovács', 'Péter', '19820412', 0, 'Magyarország', 'Budapest', '1117', 'Október huszonharmadika utca', '8', '', '+36 30 101 1037', 'peter.kovacs@example.hu', 1, 1, 0, 1, 1, 'T-0001', 1, '2024-02-08'),
  (2, 1, '0000002', 'K1002', 'Kovácsné Tóth', 'Judit', '19850923', 1, 'Magyarország', 'Budapest', '1117', 'Október huszonharmadika utca', '8', '', '+36 30 102 1074', 'judit.kovacsne.toth@example.hu', 1, 1, 2500, 2, 1, 'T-0002', 1, '2024-03-15'),
  (3, 1, '0000003', 'K1003', 'Nagy', 'Eszter', '19930105', 1, 'Magyarország', 'Budapest', '1052', 'Váci utca', '14', '+36 1 203 4003', '+36 30 103 1111', 'eszter.nagy@example.hu', 1, 1, 0, 3, 1, 'T-0003', 2, '2024-04-22'),
  (4, 1, '0000004', 'K1004', 'Szabó', 'Gergely', '19780630', 0, 'Magyarország', 'Budaörs', '2040', 'Szabadság út', '112', '', '+36 30 104 1148', 'gergely.szabo@example.hu', 0, 1, -1200, 4, 1, 'T-0004', 3, '2024-05-02'),
  (5, 1, '0000005', 'K1005', 'Horváth', 'Réka', '20010217', 1, 'Magyarország', 'Budapest', '1138', 'Váci út', '76', '', '+36 30 105 1185', 'reka.horvath@example.hu', 1, 0, 0, 5, 1, 'T-0005', 2, '2024-06-09'),
  (6, 1, '0000006', 'K1006', 'Tóth', 'Ádám', '19991111', 0, 'Magyarország', 'Budapest', '1093', 'Ráday utca', '23', '+36 1 206 4006', '+36 30 106 1222', 'adam.toth@example.hu', 1, 1, 5000, 6, 1, 'T-0006', 1, '2024-07-16'),
  (7, 1, '0000007', 'K1007', 'Varga', 'Zsófia', '19880808', 1, 'Magyarország', 'Érd', '2030', 'Budai út', '5', '', '+36 30 107 1259', 'zsofia.varga@example.hu', 1, 1, 0, 7, 1, 'T-0007', 3, '2024-08-23'),
  (8, 1, '0000008', 'K1008', 'Kiss', 'Bence', '20050322', 0, 'Magyarország', 'Budapest', '1149', 'Bosnyák tér', '2', '', '+36 30 108 1296', 'bence.kiss@example.hu', 0, 1, 0, 8, 1, 'T-0008', 2, '2024-09-03'),
  (9, 1, '0000009', 'K1009', 'Molnár', 'Katalin', '19670514', 1, 'Magyarország', 'Budapest', '1024', 'Margit körút', '41', '+36 1 209 4009', '+36 30 109 1333', 'katalin.molnar@example.hu', 1, 1, 12000, 9, 1, 'T-0009', 1, '2024-10-10'),
  (10, 1, '00000010', 'K1010', 'Németh', 'László', '19711029', 0, 'Magyarország', 'Budapest', '1036', 'Lajos utca', '66', '', '+36 30 110 1370', 'laszlo.nemeth@example.hu', 1, 0, 0, 10, 1, 'T-0010', 0, '2024-11-17'),
  (11, 1, '00000011', 'K1011', 'Farkas', 'Dóra', '19960703', 1, 'Magyarország', 'Budapest', '1089', 'Orczy út', '30', '', '+36 30 111 1407', 'dora.farkas@example.hu', 1, 1, 0, 11, 1, 'T-0011', 2, '2024-12-24'),
  (12, 1, '00000012', 'K1012', 'Balogh', 'Tamás', '19840219', 0, 'Magyarország', 'Törökbálint', '2045', 'Munkácsy Mihály utca', '3', '+36 1 212 4012', '+36 30 112 1444', 'tamas.balogh@example.hu', 0, 1, -500, 12, 1, 'T-0012', 3, '2024-01-04'),
  (13, 1, '00000013', 'K1013', 'Papp', 'Anna', '19901225', 1, 'Magyarország', 'Budapest', '1066', 'Teréz körút', '12', '', '+36 30 113 1481', 'anna.papp@example.hu', 1, 1, 0, 13, 1, 'T-0013', 1, '2024-02-11'),
  (14, 1, '00000014', 'K1014', 'Lakatos', 'Márk', '20080910', 0, 'Magyarország', 'Budapest', '1106', 'Örs vezér tere', '25', '', '+36 30 114 1518', 'mark.lakatos@example.hu', 1, 1, 0, 14, 1, 'T-0014', 0, '2024-03-18'),
  (15, 1, '00000015', 'K1015', 'Takács', 'Viktória', '19830416', 1, 'Magyarország', 'Budapest', '1122', 'Városmajor utca', '48', '+36 1 215 4015', '+36 30 115 1555', 'viktoria.takacs@example.hu', 1, 0, 800, 15, 1, 'T-0015', 2, '2024-04-25'),
  (16, 1, '00000016', 'K1016', 'Juhász', 'Gábor', '19751201', 0, 'Magyarország', 'Budapest', '1044', 'Megyeri út', '9', '', '+36 30 116 1592', 'gabor.juhasz@example.hu', 0, 1, 0, 16, 1, 'T-0016', 3, '2024-05-05'),
  (17, 1, '00000017', 'K1017', 'Mészáros', 'Lilla', '19980327', 1, 'Magyarország', 'Budapest', '1095', 'Soroksári út', '44', '', '+36 30 117 1629', 'lilla.meszaros@example.hu', 1, 1, 0, 17, 1, 'T-0017', 2, '2024-06-12'),
  (18, 1, '00000018', 'K1018', 'Oláh', 'Krisztián', '19870618', 0, 'Magyarország', 'Budapest', '1181', 'Üllői út', '380', '+36 1 218 4018', '+36 30 118 1666', 'krisztian.olah@example.hu', 1, 1, 0, 18, 1, 'T-0018', 1, '2024-07-19'),
  (19, 1, '00000019', 'K1019', 'Ördög', 'Nóra', '19920902', 1, 'Magyarország', 'Budapest', '1013', 'Attila út', '17', '', '+36 30 119 1703', 'nora.ordog@example.hu', 1, 1, 3000, 19, 1, 'T-0019', 2, '2024-08-26'),
  (20, 1, '00000020', 'K1020', 'Őry', 'Botond', '19690121', 0, 'Magyarország', 'Szentendre', '2000', 'Fő tér', '4', '', '+36 30 120 1740', 'botond.ory@example.hu', 0, 0, 0, 20, 1, 'T-0020', 1, '2024-09-06'),
  (21, 1, '00000021', 'K1021', 'Örkényi', 'Flóra', '20030611', 1, 'Magyarország', 'Budapest', '1126', 'Böszörményi út', '19', '+36 1 221 4021', '+36 30 121 1777', 'flora.orkenyi@example.hu', 1, 1, 0, 21, 1, 'T-0021', 3, '2024-10-13'),
  (22, 1, '00000022', 'K1022', 'Őze', 'Lajos', '19580304', 0, 'Magyarország', 'Budapest', '1014', 'Úri utca', '32', '', '+36 30 122 1814', 'lajos.oze@example.hu', 1, 1, 0, 22, 1, 'T-0022', 0, '2024-11-20'),
  (23, 1, '00000023', 'K1023', 'Ürmös', 'Dalma', '19950419', 1, 'Magyarország', 'Budapest', '1056', 'Molnár utca', '7', '', '+36 30 123 1851', 'dalma.urmos@example.hu', 1, 1, -250, 23, 1, 'T-0023', 2, '2024-12-27'),
  (24, 1, '00000024', 'K1024', 'Űrhegyi', 'Barnabás', '19860930', 0, 'Magyarország', 'Budapest', '1121', 'Konkoly-Thege Miklós út', '29', '+36 1 224 4024', '+36 30 124 1888', 'barnabas.urhegyi@example.hu', 0, 1, 0, 24, 1, 'T-0024', 1, '2024-01-07'),
  (25, 1, '00000025', 'K1025', 'Újvári', 'Petra', '19940714', 1, 'Magyarország', 'Budapest', '1083', 'Práter utca', '50', '', '+36 30 125 1925', 'petra.ujvari@example.hu', 1, 0, 0, 25, 1, 'T-0025', 2, '2024-02-14'),
  (26, 1, '00000026', 'K1026', 'Ujhelyi', 'Máté', '20000101', 0, 'Magyarország', 'Budaörs', '2040', 'Károly király utca', '110', '', '+36 30 126 1962', 'mate.ujhelyi@example.hu', 1, 1, 0, 26, 1, 'T-0026', 3, '2024-03-21'),
  (27, 1, '00000027', 'K1027', 'Ábrahám', 'Júlia', '19810822', 1, 'Magyarország', 'Budapest', '1113', 'Bartók Béla út', '90', '+36 1 227 4027', '+36 30 127 1999', 'julia.abraham@example.hu', 1, 1, 1500, 27, 1, 'T-0027', 1, '2024-04-01'),
  (28, 1, '00000028', 'K1028', 'Antal', 'Csaba', '19730513', 0, 'Magyarország', 'Budapest', '1115', 'Etele út', '59', '', '+36 30 128 2036', 'csaba.antal@example.hu', 0, 1, 0, 28, 1, 'T-0028', 0, '2024-05-08'),
  (29, 1, '00000029', 'K1029', 'Érsek', 'Boglárka', '19970128', 1, 'Magyarország', 'Budapest', '1101', 'Kőbányai út', '31', '', '+36 30 129 2073', 'boglarka.ersek@example.hu', 1, 1, 0, 29, 1, 'T-0029', 2, '2024-06-15'),
  (30, 1, '00000030', 'K1030', 'Erdős', 'Levente', '19891010', 0, 'Magyarország', 'Budapest', '1039', 'Pünkösdfürdő utca', '52', '+36 1 230 4030', '+36 30 130 2110', 'levente.erdos@example.hu', 1, 0, 0, 30, 1, 'T-0030', 3, '2024-07-22'),
  (31, 1, '00000031', 'K1031', 'Illés', 'Kinga', '20020606', 1, 'Magyarország', 'Budapest', '1091', 'Üllői út', '129', '', '+36 30 131 2147', 'kinga.illes@example.hu', 1, 1, 0, 31, 1, 'T-0031', 1, '2024-08-02'),
  (32, 1, '00000032', 'K1032', 'Orbán', 'Hanna', '19910215', 1, 'Magyarország', 'Budapest', '1037', 'Bécsi út', '271', '', '+36 30 132 2184', 'hanna.orban@example.hu', 0, 1, 0, 32, 1, 'T-0032', 2, '2024-09-09'),
  (33, 1, '00000033', 'K1033', 'Csonka', 'Ferenc', '19630709', 0, 'Magyarország', 'Budapest', '1173', 'Pesti út', '41', '+36 1 233 4033', '+36 30 133 2221', 'ferenc.csonka@example.hu', 1, 1, 0, 33, 1, 'T-0033', 0, '2024-10-16'),
  (34, 1, '00000034', 'K1034', 'Zsigmond', 'Emese', '19990808', 1, 'Magyarország', 'Budapest', '1141', 'Mogyoródi út', '136', '', '+36 30 134 2258', 'emese.zsigmond@example.hu', 1, 1, 700, 34, 1, 'T-0034', 3, '2024-11-23'),
  (35, 1, '00000035', 'K1035', 'Gál', 'Dániel', '19801123', 0, 'Magyarország', 'Budapest', '1165', 'Veres Péter út', '51', '', '+36 30 135 2295', 'daniel.gal@example.hu', 1, 0, 0, 35, 1, 'T-0035', 2, '2024-12-03'),
  (36, 1, '00000036', 'K1036', 'Vass', 'Noémi', '20040403', 1, 'Magyarország', 'Budapest', '1201', 'Kossuth Lajos utca', '33', '+36 1 236 4036', '+36 30 136 2332', 'noemi.vass@example.hu', 0, 1, 0, 36, 1, 'T-0036', 1, '2024-01-10');

-- The web identifier, as the client screen sets it for a new client.
UPDATE kv_users SET u_md5_azon = MD5(CONCAT(u_id, u_vezeteknev, u_keresztnev)) WHERE u_md5_azon = '';

-- One member who left: inactive, in no list.
UPDATE kv_users SET u_inaktiv = 1 WHERE u_id = 33;

INSERT INTO kv_ucsoportok (ucs_id, ucs_csoport, ucs_megjegyzes, ucs_arkategoria, ucs_belepeslimit, ucs_uid,
  kv_klubid, ucs_egyenleg, ucs_alair, ucs_cegkod) VALUES
  (1, 'Reggeli jóga', 'Hétfő, szerda, péntek 7:00', 0, 0, 13, 1, 0, 0, 0),
  (2, 'Demo Sport Kft. dolgozói', 'Céges bérlet, a belépéshez céges kód kell', 0, 8, 9, 1, 150000, 0, 1),
  (3, 'Ifjúsági úszók', 'Szülői nyilatkozat és aláírás kötelező', 0, 12, 26, 1, 24000, 1, 0),
  (4, 'Szenior torna', 'Kedd és csütörtök 10:00', 0, 0, NULL, 1, 0, 0, 0);

UPDATE kv_users SET u_rendszam = 'DEMO-SPORT' WHERE u_id IN (9, 10, 16, 20, 28);

INSERT INTO kv_ucsusers (uu_userid, uu_ucsop, kv_klubid) VALUES
  (3, 1, 1), (5, 1, 1), (13, 1, 1), (17, 1, 1), (19, 1, 1), (25, 1, 1), (29, 1, 1),
  (9, 2, 1), (10, 2, 1), (16, 2, 1), (20, 2, 1), (28, 2, 1),
  (8, 3, 1), (14, 3, 1), (21, 3, 1), (26, 3, 1), (31, 3, 1), (36, 3, 1),
  (20, 4, 1), (22, 4, 1), (33, 4, 1);
