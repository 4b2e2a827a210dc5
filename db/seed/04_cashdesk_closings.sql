-- The denominations of the forint (coins and notes) that the count panels of the register openings,
-- closings and summary closings list, and the message texts of those screens.

INSERT IGNORE INTO kv_ppenzek (pp_id, pp_osszeg, pp_megnevezes) VALUES
  (1, 5, '5 Ft'), (2, 10, '10 Ft'), (3, 20, '20 Ft'), (4, 50, '50 Ft'), (5, 100, '100 Ft'),
  (6, 200, '200 Ft'), (7, 500, '500 Ft'), (8, 1000, '1 000 Ft'), (9, 2000, '2 000 Ft'),
  (10, 5000, '5 000 Ft'), (11, 10000, '10 000 Ft'), (12, 20000, '20 000 Ft');

INSERT IGNORE INTO kv_lng_text (lt_lngcode, lt_code, lt_text) VALUES
  ('HU', 'pz_mar', 'A pénztár nincs nyitva, nem zárható!'),
  ('EN', 'pz_mar', 'The cash register is not open, it cannot be closed!'),
  ('HU', 'pny_mar', 'A pénztár már nyitva van!'),
  ('EN', 'pny_mar', 'The cash register is open already!'),
  ('HU', 'pzt_int', 'A darabszám csak egész szám lehet!'),
  ('EN', 'pzt_int', 'A count must be a whole number!'),
  ('HU', 'pz_0nyit', 'Nem marad pénz a pénztárban a következő nyitásra. Biztosan így zárja?'),
  ('EN', 'pz_0nyit', 'No cash is left in the register for the next opening. Close it all the same?'),
  ('HU', 'pz_0ok', 'A tételes összeg 0. Biztosan folytatja?'),
  ('EN', 'pz_0ok', 'The counted total is 0. Go on all the same?'),
  ('HU', 'pzt_nye', 'A nyitó összeg 0. Biztosan így nyitja a pénztárt?'),
  ('EN', 'pzt_nye', 'The opening amount is 0. Open the register all the same?'),
  ('HU', 'pz_ok', 'A zárás rögzítve.'),
  ('EN', 'pz_ok', 'The closing is recorded.'),
  ('HU', 'pny_ok', 'A pénztárnyitás rögzítve.'),
  ('EN', 'pny_ok', 'The opening is recorded.'),
  ('HU', 'pz_zar', 'Pénztár zárás'),
  ('EN', 'pz_zar', 'Register closing'),
  ('HU', 'pz_nyit', 'Pénztár nyitás'),
  ('EN', 'pz_nyit', 'Register opening'),
  ('HU', 'opz_ezid', 'Ez egy már rögzített összesítő zárás. Új záráshoz nyomja meg az F4 gombot!'),
  ('EN', 'opz_ezid', 'This summary closing is recorded already. Press F4 for a new one!'),
  ('HU', 'opz_nklub', 'Nincs kiválasztott klub!'),
  ('EN', 'opz_nklub', 'No club has been chosen!'),
  ('HU', 'ony_0ok', 'A pénztárakban maradt összeg 0. Biztosan folytatja?'),
  ('EN', 'ony_0ok', 'Nothing is left in the registers. Go on all the same?'),
  ('HU', 'ossz_tit', 'Összesítő pénztár zárás'),
  ('EN', 'ossz_tit', 'Summary closing of the registers');
