-- Message texts of the checks of the client register: a birth date that is no date, and a client
-- whose balance keeps him from being deleted.

INSERT IGNORE INTO kv_lng_text (lt_lngcode, lt_code, lt_text) VALUES
  ('HU', 'err_szuldat', 'A születési dátum csak számjegyeket tartalmazhat (például 1990.05.17.)!'),
  ('EN', 'err_szuldat', 'The birth date may hold digits only (for example 1990.05.17.)!'),
  ('HU', 'du_egyenleg', 'Az ügyfél egyenlege nem nulla, ezért nem törölhető.'),
  ('EN', 'du_egyenleg', 'The client''s balance is not zero, so the client cannot be deleted.');
