-- Message texts of the units of work: a booking whose outcome could not be learnt, and a save on a
-- read-only database.

INSERT IGNORE INTO kv_lng_text (lt_lngcode, lt_code, lt_text) VALUES
  ('HU', 'db_unitunk', 'Megszakadt a kapcsolat az adatbázissal a mentés végén: nem tudható, hogy a művelet rögzítésre került-e. A kapcsolat helyreállása után ellenőrizze, mielőtt megismétli!'),
  ('EN', 'db_unitunk', 'The connection to the database broke as the operation was being saved: whether it was stored is not known. Check once the connection is back before you repeat it!'),
  ('HU', 'db_rosave', 'Az adatbázis csak olvasható: semmi sem került mentésre.'),
  ('EN', 'db_rosave', 'The database is read-only: nothing was saved.');
