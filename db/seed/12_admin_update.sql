-- The message texts of the program update (the archive's "fopenerr" comes with the settings).

INSERT IGNORE INTO kv_lng_text (lt_lngcode, lt_code, lt_text) VALUES
  ('HU', 'i_dlend', 'A fájl letöltése befejeződött.'),
  ('EN', 'i_dlend', 'The file has been downloaded.'),
  ('HU', 'i_downok', 'A frissítő csomag ellenőrizve és kicsomagolva.'),
  ('EN', 'i_downok', 'The update package has been checked and unpacked.'),
  ('HU', 'frissites', 'A frissítés a következő bejelentkezéskor lép életbe.'),
  ('EN', 'frissites', 'The update takes effect at the next login.'),
  ('HU', 'i_downerr', 'A frissítő csomag hibás vagy hiányos, nem lett kicsomagolva!'),
  ('EN', 'i_downerr', 'The update package is damaged or incomplete; it has not been unpacked!'),
  ('HU', 'i_cantd', 'A frissítő csomag nem tölthető le!'),
  ('EN', 'i_cantd', 'The update package cannot be downloaded!'),
  ('HU', 'i_ownconn', 'Csak a saját kapcsolatok láthatók: a fióknak nincs PROCESS joga.'),
  ('EN', 'i_ownconn', 'Only this account''s own sessions are listed: it has no PROCESS privilege.');
