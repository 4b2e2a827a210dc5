-- The message texts of the signature form.

INSERT IGNORE INTO kv_lng_text (lt_lngcode, lt_code, lt_text) VALUES
  ('HU', 'ala_ro', 'Az aláírás nem menthető: az adatbázis csak olvasható.'),
  ('EN', 'ala_ro', 'The signature was not saved: the database is read-only.');
