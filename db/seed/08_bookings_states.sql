-- Message texts of the booking list and the booking states, the group booking, the class booking at
-- entry with its slip, and the free slots.

INSERT IGNORE INTO kv_lng_text (lt_lngcode, lt_code, lt_text) VALUES
  ('HU', 'csf_uerr', 'Válasszon ügyfelet!'),
  ('EN', 'csf_uerr', 'Choose a client!'),
  ('HU', 'csf_nnora', 'Ebben a cellában nincs óra!'),
  ('EN', 'csf_nnora', 'There is no class in this cell!'),
  ('HU', 'ipover', 'Az órára nincs több szabad hely!'),
  ('EN', 'ipover', 'The class has no free place left!'),
  ('HU', 'csf_sav', 'A foglalás rögzítve.'),
  ('EN', 'csf_sav', 'The booking has been saved.'),
  ('HU', 'erv_ok', 'A foglalás érvényes.'),
  ('EN', 'erv_ok', 'The booking is valid.'),
  ('HU', 'erv_ide', 'A foglalás ideiglenesen érvényes.'),
  ('EN', 'erv_ide', 'The booking is temporarily valid.'),
  ('HU', 'del_foglal', 'Biztosan törli a foglalást?'),
  ('EN', 'del_foglal', 'Delete this booking?'),
  ('HU', 'fogl_del', 'A foglalás törölve.'),
  ('EN', 'fogl_del', 'The booking has been deleted.'),
  ('HU', 'blokksr', 'Sorszám: '),
  ('EN', 'blokksr', 'Number: '),
  ('HU', 'blokkmsg', 'Kérjük, a blokkot az órán adja át az oktatónak.'),
  ('EN', 'blokkmsg', 'Please hand this slip to the instructor at the class.'),
  ('HU', 'blokkm2', 'Jó edzést!'),
  ('EN', 'blokkm2', 'Enjoy your workout!');
