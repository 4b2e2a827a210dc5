-- Message texts of the booking page and its upload, the timetable's exports, the instructor statistics
-- and the instructors' fee bands.

INSERT IGNORE INTO kv_lng_text (lt_lngcode, lt_code, lt_text) VALUES
  ('HU', 'fpage_nread', 'A terem foglalásai nem olvashatók, foglalási oldala most nem készül el és nem kerül fel:'),
  ('EN', 'fpage_nread', 'The room''s bookings could not be read; its booking page is neither written nor uploaded this time:'),
  ('HU', 'fpage_nwrite', 'A foglalási oldal nem írható, ezért nem kerül fel:'),
  ('EN', 'fpage_nwrite', 'The booking page could not be written, so it is not uploaded:'),
  ('HU', 'or_exp', 'Az órarend exportálva.'),
  ('EN', 'or_exp', 'The timetable has been exported.'),
  ('HU', 'or_expnw', 'Az órarend exportja nem írható:'),
  ('EN', 'or_expnw', 'The timetable''s export could not be written:'),
  ('HU', 'ostat_nodij', 'Az oktatónak nincs díjbeállítása, bére nem számolható:'),
  ('EN', 'ostat_nodij', 'The instructor has no fee setting, his pay cannot be computed:'),
  ('HU', 'ostat_nopr', 'Nincs kész bérszámítás a nyomtatáshoz: frissítse a statisztikát!'),
  ('EN', 'ostat_nopr', 'There is no complete pay computation to print: refresh the statistics!'),
  ('HU', 'dij_atfed', 'A kategória átfed az oktató egy másik kategóriájával, nem mentve.'),
  ('EN', 'dij_atfed', 'The band overlaps another band of the instructor; it has not been saved.'),
  ('HU', 'dij_nincs', 'Ez a kategória már nem az oktatóé vagy törölték, nem mentve.'),
  ('EN', 'dij_nincs', 'This band no longer belongs to the instructor or was deleted; it has not been saved.');
