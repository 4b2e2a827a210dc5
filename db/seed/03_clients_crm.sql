-- The message texts of the e-mail screen and the answer types of the CRM questionnaires (ktip_<n>:
-- a question's type n is shown with the text of its code).

INSERT IGNORE INTO kv_lng_text (lt_lngcode, lt_code, lt_text) VALUES
  ('HU', 'sentmail', 'A levél elküldve.'),
  ('EN', 'sentmail', 'The mail has been sent.'),
  ('HU', 'errmail', 'A levél küldése nem sikerült!'),
  ('EN', 'errmail', 'The mail could not be sent!'),
  ('HU', 'ktip_0', 'Egy választás'),
  ('EN', 'ktip_0', 'Single choice'),
  ('HU', 'ktip_1', 'Több választás'),
  ('EN', 'ktip_1', 'Multiple choice'),
  ('HU', 'ktip_2', 'Szöveges válasz'),
  ('EN', 'ktip_2', 'Free text'),
  ('HU', 'ktip_3', 'Igen / nem'),
  ('EN', 'ktip_3', 'Yes / no'),
  ('HU', 'ktip_4', 'Értékelés 1-5'),
  ('EN', 'ktip_4', 'Rating 1-5');
