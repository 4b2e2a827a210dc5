-- The languages and the message texts of the application core.

INSERT INTO kv_nyelvek (ny_code, ny_leiras) VALUES
  ('HU', 'Magyar'),
  ('EN', 'English');

INSERT INTO kv_lng_text (lt_lngcode, lt_code, lt_text) VALUES
  ('HU', 'KVstart', 'A Kelvorat elindult.'),
  ('EN', 'KVstart', 'Kelvorat has started.'),
  ('HU', 'KVLogin', 'Kérem, jelentkezzen be!'),
  ('EN', 'KVLogin', 'Please log in.'),
  ('HU', 'tm_chg', 'Megváltozott a rendszeridő.'),
  ('EN', 'tm_chg', 'The system time has changed.'),
  ('HU', 'dsp_chg', 'Megváltozott a képernyő beállítása.'),
  ('EN', 'dsp_chg', 'The display settings have changed.'),
  ('HU', 'usb_insert', 'Új meghajtó csatlakozott.'),
  ('EN', 'usb_insert', 'A drive was connected.'),
  ('HU', 'usb_remove', 'Egy eszközt eltávolítottak.'),
  ('EN', 'usb_remove', 'A device was removed.'),
  ('HU', 'stillupd', 'A programfrissítés még fut, a program most nem zárható be.'),
  ('EN', 'stillupd', 'The program update is still running; the program cannot be closed now.'),
  ('HU', 'kerdes', 'Kérdés'),
  ('EN', 'kerdes', 'Question'),
  ('HU', 'error', 'Hiba'),
  ('EN', 'error', 'Error'),
  ('HU', 'info', 'Információ'),
  ('EN', 'info', 'Information'),
  ('HU', 'ojnem', 'Saját magára vonatkozó tiltást nem oldhat fel.'),
  ('EN', 'ojnem', 'You cannot lift a restriction that applies to yourself.'),
  ('HU', 'delref', 'Nem törölhető, más adat hivatkozik rá:'),
  ('EN', 'delref', 'Cannot be deleted, other data refer to it:'),
  ('HU', 'foreign', 'Nem törölhető, mert más adatok hivatkoznak rá.'),
  ('EN', 'foreign', 'Cannot be deleted because other data refer to it.'),
  ('HU', 'foreign_e', 'Hibás hivatkozás: a kapcsolódó adat nem létezik.'),
  ('EN', 'foreign_e', 'Invalid reference: the related record does not exist.');

-- The quick-locate pop-up and the grid filter.
INSERT INTO kv_lng_text (lt_lngcode, lt_code, lt_text) VALUES
  ('HU', 'e_quick', 'A gyorskereséshez nincs adatforrás'),
  ('EN', 'e_quick', 'No data source for the quick search'),
  ('HU', 'kizar', 'kizár'),
  ('EN', 'kizar', 'exclude'),
  ('HU', 'e_quickfilter', 'A gyorskeresés szűrője hibás'),
  ('EN', 'e_quickfilter', 'The quick search filter is invalid'),
  ('HU', 'e_fnum', 'A szűrő értéke nem szám'),
  ('EN', 'e_fnum', 'The filter value is not a number'),
  ('HU', 'e_fdate', 'A szűrő értéke nem dátum (éééé.hh.nn)'),
  ('EN', 'e_fdate', 'The filter value is not a date (yyyy.mm.dd)'),
  ('HU', 'e_filter', 'A szűrő nem alkalmazható'),
  ('EN', 'e_filter', 'The filter cannot be applied');

-- The login, the password change and the database session.
INSERT INTO kv_lng_text (lt_lngcode, lt_code, lt_text) VALUES
  ('HU', 'db_loginok', 'Sikeres bejelentkezés.'),
  ('EN', 'db_loginok', 'Logged in.'),
  ('HU', 'db_loginer', 'A bejelentkezés nem sikerült.'),
  ('EN', 'db_loginer', 'The login failed.'),
  ('HU', 'db_cantchg', 'Jelszót csak bejelentkezett felhasználó változtathat, írható adatbázison.'),
  ('EN', 'db_cantchg', 'Only an operator who is logged in to a writable database can change the password.'),
  ('HU', 'db_2pwdni', 'A két új jelszó nem egyezik.'),
  ('EN', 'db_2pwdni', 'The two new passwords differ.'),
  ('HU', 'db_pwdok', 'A jelszó megváltozott.'),
  ('EN', 'db_pwdok', 'The password has been changed.'),
  ('HU', 'defpze', 'A beállított pénztár neve eltér az adatbázisban tárolttól!'),
  ('EN', 'defpze', 'The name of the cash register in the settings differs from the database!'),
  ('HU', 'defrke', 'A beállított raktár neve eltér az adatbázisban tárolttól!'),
  ('EN', 'defrke', 'The name of the store in the settings differs from the database!'),
  ('HU', 'defklube', 'A beállított klub neve eltér az adatbázisban tárolttól!'),
  ('EN', 'defklube', 'The name of the club in the settings differs from the database!'),
  ('HU', 'pzny_err', 'A pénztárnak nincs nyitási adata.'),
  ('EN', 'pzny_err', 'The cash register has no opening record.');

-- The database upgrade and the update files read at login.
INSERT INTO kv_lng_text (lt_lngcode, lt_code, lt_text) VALUES
  ('HU', 'err_dbupg', 'Hiba az adatbázis frissítésekor; a frissítés a következő bejelentkezéskor innen folytatódik.'),
  ('EN', 'err_dbupg', 'The database upgrade failed; it continues from there at the next login.'),
  ('HU', 'db_fresh', 'Az adatbázis naprakész.'),
  ('EN', 'db_fresh', 'The database is up to date.'),
  ('HU', 'db_upglock', 'Egy másik munkaállomás most frissíti az adatbázist; a frissítés a következő bejelentkezéskor folytatódik.'),
  ('EN', 'db_upglock', 'Another workstation is upgrading the database; the upgrade continues at the next login.'),
  ('HU', 'db_lngre', 'A képernyők szövegei frissültek.'),
  ('EN', 'db_lngre', 'The texts of the screens have been reloaded.'),
  ('HU', 'db_lngtre', 'Az üzenetek szövegei frissültek.'),
  ('EN', 'db_lngtre', 'The message texts have been reloaded.'),
  ('HU', 'err_lngcsv', 'A nyelvi fájl hibás, a régi szövegek maradtak: '),
  ('EN', 'err_lngcsv', 'The language file is invalid; the old texts were kept: '),
  ('HU', 'db_listre', 'A statisztikai listák frissültek.'),
  ('EN', 'db_listre', 'The statistics definitions have been updated.'),
  ('HU', 'err_listzip', 'A statisztikai listák kicsomagolása nem sikerült, a régi listák maradtak.'),
  ('EN', 'err_listzip', 'The statistics definitions could not be unpacked; the old ones were kept.');
