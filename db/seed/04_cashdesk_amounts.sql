-- The message texts of amounts that the cash desk, the pass sale and the debt screen refuse before
-- anything is written.

INSERT IGNORE INTO kv_lng_text (lt_lngcode, lt_code, lt_text) VALUES
  ('HU', 'ossz_tulnagy', 'Az összeg túl nagy: legfeljebb 99 999 999 999 lehet!'),
  ('EN', 'ossz_tulnagy', 'The amount is too large: it can be at most 99,999,999,999!'),
  ('HU', 'vf_nemegyezik', 'A vegyes fizetés részei nem adják ki a fizetendő összeget!'),
  ('EN', 'vf_nemegyezik', 'The parts of the mixed payment do not add up to the amount to pay!');
