-- The message texts of the settings screen and the clubs screen, and the entries of the settings'
-- lists of the default occasions (defm_0 .. defm_3: 1 to 4 occasions) and of the reception desk's
-- search mode (amod_0 .. amod_4: AZON_MODE 0 to 4), listed in the order of their codes.

INSERT IGNORE INTO kv_lng_text (lt_lngcode, lt_code, lt_text) VALUES
  ('HU', 'defm_0', '1 alkalom'),
  ('EN', 'defm_0', '1 occasion'),
  ('HU', 'defm_1', '2 alkalom'),
  ('EN', 'defm_1', '2 occasions'),
  ('HU', 'defm_2', '3 alkalom'),
  ('EN', 'defm_2', '3 occasions'),
  ('HU', 'defm_3', '4 alkalom'),
  ('EN', 'defm_3', '4 occasions'),
  ('HU', 'amod_0', 'Kód keresés'),
  ('EN', 'amod_0', 'Code search'),
  ('HU', 'amod_1', 'Szekrénykulcs'),
  ('EN', 'amod_1', 'Locker key'),
  ('HU', 'amod_2', 'Vonalkód'),
  ('EN', 'amod_2', 'Bar code'),
  ('HU', 'amod_3', 'Mágneskártya'),
  ('EN', 'amod_3', 'Magnetic card'),
  ('HU', 'amod_4', 'Név'),
  ('EN', 'amod_4', 'Name'),
  ('HU', 'ini_werr', 'A beállítás nem írható a munkaállomás beállításfájljába:'),
  ('EN', 'ini_werr', 'The setting could not be written to the workstation''s settings file:'),
  ('HU', 'fopenerr', 'A fájl nem nyitható meg:'),
  ('EN', 'fopenerr', 'The file cannot be opened:'),
  ('HU', 'klb_sav', 'A klub mentve.'),
  ('EN', 'klb_sav', 'The club has been saved.'),
  ('HU', 'klb_upd', 'A klub adatai módosítva.'),
  ('EN', 'klb_upd', 'The club has been changed.'),
  ('HU', 'klb_del', 'A klub törölve.'),
  ('EN', 'klb_del', 'The club has been deleted.');
