-- Client categories and the message texts of the client register.

-- Category 1 is what a new client gets on the client screen and at the reception desk; category 11
-- is what the member-list import gives the clients it creates.
INSERT IGNORE INTO kv_ukategoriak (uk_id, uk_name, uk_chrcode) VALUES
  (1, 'ukat_1', 'U'),
  (11, 'ukat_11', 'C');

INSERT IGNORE INTO kv_lng_text (lt_lngcode, lt_code, lt_text) VALUES
  ('HU', 'ukat_1', 'Ügyfél'),
  ('EN', 'ukat_1', 'Client'),
  ('HU', 'ukat_11', 'Csoporttag'),
  ('EN', 'ukat_11', 'Group member'),
  ('HU', 'err_nev', 'A vezetéknév és a keresztnév megadása kötelező!'),
  ('EN', 'err_nev', 'Surname and given name are required!'),
  ('HU', 'err_ukat', 'Válasszon ügyfélkategóriát!'),
  ('EN', 'err_ukat', 'Choose a client category!'),
  ('HU', 'err_eletko', 'Az életkor 5 és 150 év között lehet!'),
  ('EN', 'err_eletko', 'The age must be between 5 and 150 years!'),
  ('HU', 'user_insok', 'Az új ügyfél rögzítve.'),
  ('EN', 'user_insok', 'The new client has been saved.'),
  ('HU', 'user_updok', 'Az ügyfél adatai módosítva.'),
  ('EN', 'user_updok', 'The client has been updated.'),
  ('HU', 'user_delok', 'Az ügyfél törölve.'),
  ('EN', 'user_delok', 'The client has been deleted.'),
  ('HU', 'del_user', 'Biztosan törli az ügyfelet?'),
  ('EN', 'del_user', 'Delete this client?'),
  ('HU', 'du_ref', 'Az ügyfél nem törölhető. Inaktívvá teszi?'),
  ('EN', 'du_ref', 'The client cannot be deleted. Make him inactive?'),
  ('HU', 'err_ucspm', 'Válasszon ügyfelet és ügyfélcsoportot!'),
  ('EN', 'err_ucspm', 'Choose a client and a client group!'),
  ('HU', 'bc_valid', 'A vonalkódot a többi ügyféltől elvettük.'),
  ('EN', 'bc_valid', 'The bar code has been taken from the other clients.'),
  ('HU', 'mg_valid', 'A kártyaszámot a többi ügyféltől elvettük.'),
  ('EN', 'mg_valid', 'The card number has been taken from the other clients.'),
  ('HU', 'err_ucsnev', 'Adja meg a csoport nevét!'),
  ('EN', 'err_ucsnev', 'Enter the name of the group!'),
  ('HU', 'ucs_save', 'Az új ügyfélcsoport rögzítve.'),
  ('EN', 'ucs_save', 'The new client group has been saved.'),
  ('HU', 'ucs_upd', 'Az ügyfélcsoport módosítva.'),
  ('EN', 'ucs_upd', 'The client group has been updated.'),
  ('HU', 'ucs_del', 'Az ügyfélcsoport törölve.'),
  ('EN', 'ucs_del', 'The client group has been deleted.'),
  ('HU', 'del_ucsop', 'Biztosan törli az ügyfélcsoportot?'),
  ('EN', 'del_ucsop', 'Delete this client group?');
