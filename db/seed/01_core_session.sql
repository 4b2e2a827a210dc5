-- Message texts of the session: the password change and the reconnection.

INSERT IGNORE INTO kv_lng_text (lt_lngcode, lt_code, lt_text) VALUES
  ('HU', 'db_pwdempty', 'Üres jelszó nem állítható be.'),
  ('EN', 'db_pwdempty', 'An empty password cannot be set.'),
  ('HU', 'db_pwdchr', 'A jelszóban olyan karakter van, amelyet a gyors bejelentkezés nem tud tárolni.'),
  ('EN', 'db_pwdchr', 'The password holds a character that the quick login cannot store.'),
  ('HU', 'db_reconok', 'Az adatbázis-kapcsolat helyreállt.'),
  ('EN', 'db_reconok', 'The database connection is back.');
