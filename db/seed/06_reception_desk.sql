-- The message texts of the reception desk's own boxes and the questions of its invoice jump (the
-- reasons beside its buttons come with the entry road's texts).

INSERT IGNORE INTO kv_lng_text (lt_lngcode, lt_code, lt_text) VALUES
  ('HU', 'szulinap', 'Boldog születésnapot! Ma van az ügyfél születésnapja.'),
  ('EN', 'szulinap', 'Happy birthday! Today is the client''s birthday.'),
  ('HU', 'epszla', 'Egészségpénztári számla készüljön?'),
  ('EN', 'epszla', 'Make a health fund invoice?'),
  ('HU', 'kpfiz', 'Készpénzes fizetés?'),
  ('EN', 'kpfiz', 'Paid in cash?');
