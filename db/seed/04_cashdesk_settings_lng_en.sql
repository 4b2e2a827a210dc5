-- The English component texts of the settings' button frame
-- (the controls keyed as in 02_core_lng_code.sql).

-- Loaded again over itself, it replaces its own rows and no others.
DELETE FROM kv_lng WHERE l_lngcode = 'EN' AND CONCAT(l_parents, ';', l_component) IN (
  'F_Main;FR_beallitasokbutt;gb_beallmuv',
  'F_Main;FR_beallitasokbutt;gb_beallmuv;sb_beall_2',
  'F_Main;FR_beallitasokbutt;gb_beallmuv;sb_beall_3',
  'F_Main;FR_beallitasokbutt;gb_beallmuv;sb_beall_4',
  'F_Main;FR_beallitasokbutt;gb_beallmuv;sb_beall_7',
  'F_Main;FR_beallitasokbutt;gb_beallmuv;sb_beall_8');

INSERT INTO kv_lng (l_component, l_classname, l_parents, l_lngcode, l_text, l_hint, l_caption) VALUES
  ('gb_beallmuv', 'TGroupBox', 'F_Main;FR_beallitasokbutt', 'EN', '', '', '[ Settings operations ]'),
  ('sb_beall_2', 'TSpeedButton', 'F_Main;FR_beallitasokbutt;gb_beallmuv', 'EN', '', '', 'F2 - Controllers'),
  ('sb_beall_3', 'TSpeedButton', 'F_Main;FR_beallitasokbutt;gb_beallmuv', 'EN', '', '', 'F3 - Lendable items'),
  ('sb_beall_4', 'TSpeedButton', 'F_Main;FR_beallitasokbutt;gb_beallmuv', 'EN', '', '', 'F4 - Price categories'),
  ('sb_beall_7', 'TSpeedButton', 'F_Main;FR_beallitasokbutt;gb_beallmuv', 'EN', '', '', 'F7 - Cash registers'),
  ('sb_beall_8', 'TSpeedButton', 'F_Main;FR_beallitasokbutt;gb_beallmuv', 'EN', '', '', 'F8 - Peak times');
