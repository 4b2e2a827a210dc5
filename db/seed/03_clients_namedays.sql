-- The message texts of the name-day register.

INSERT IGNORE INTO kv_lng_text (lt_lngcode, lt_code, lt_text) VALUES
  ('HU', 'er_nnnev', 'Adja meg a nevet!'),
  ('EN', 'er_nnnev', 'Enter the name!'),
  ('HU', 'er_nndat', 'Adja meg a névnapok dátumát!'),
  ('EN', 'er_nndat', 'Enter the dates of the name days!'),
  ('HU', 'nn_sav', 'A névnap rögzítve.'),
  ('EN', 'nn_sav', 'The name day has been saved.'),
  ('HU', 'nn_upd', 'A névnap módosítva.'),
  ('EN', 'nn_upd', 'The name day has been updated.'),
  ('HU', 'nn_del', 'A névnap törölve.'),
  ('EN', 'nn_del', 'The name day has been deleted.'),
  ('HU', 'del_nevn', 'Biztosan törli a névnapot?'),
  ('EN', 'del_nevn', 'Delete this name day?');
