-- The English component texts of the photo screen and the signature form
-- (the controls keyed as in 02_core_lng_code.sql).

-- Loaded again over itself, it replaces its own rows and no others.
DELETE FROM kv_lng WHERE l_lngcode = 'EN' AND CONCAT(l_parents, ';', l_component) IN (
  'F_Main;FR_fenykep;p_fenykep_cim',
  'F_Main;FR_fenykep;GroupBox1',
  'F_Main;FR_fenykep;gb_arckepusr',
  'F_Main;FR_fenykep_butt;gb_fenykepmuv',
  'F_Main;FR_fenykep_butt;gb_fenykepmuv;sb_feny_1',
  'F_Main;FR_fenykep_butt;gb_fenykepmuv;sb_feny_2',
  'F_Main;FR_fenykep_butt;gb_fenykepmuv;sb_feny_8',
  'F_Main;FR_fenykep_butt;gb_fenykepmuv;sb_feny_9',
  'f_alairas;m_alairasinfo');

INSERT INTO kv_lng (l_component, l_classname, l_parents, l_lngcode, l_text, l_hint, l_caption) VALUES
  ('p_fenykep_cim', 'TPanel', 'F_Main;FR_fenykep', 'EN', '', '', 'Photo capture'),
  ('GroupBox1', 'TGroupBox', 'F_Main;FR_fenykep', 'EN', '', '', '[ Preview ]'),
  ('gb_arckepusr', 'TGroupBox', 'F_Main;FR_fenykep', 'EN', '', '', '[ Captured picture ]'),
  ('gb_fenykepmuv', 'TGroupBox', 'F_Main;FR_fenykep_butt', 'EN', '', '', '[ Photo operations ]'),
  ('sb_feny_1', 'TSpeedButton', 'F_Main;FR_fenykep_butt;gb_fenykepmuv', 'EN', '', '', 'F1 - Camera settings'),
  ('sb_feny_2', 'TSpeedButton', 'F_Main;FR_fenykep_butt;gb_fenykepmuv', 'EN', '', '', 'F2 - Save with photo'),
  ('sb_feny_8', 'TSpeedButton', 'F_Main;FR_fenykep_butt;gb_fenykepmuv', 'EN', '', '', 'F8 - Back'),
  ('sb_feny_9', 'TSpeedButton', 'F_Main;FR_fenykep_butt;gb_fenykepmuv', 'EN', '', '', 'F9 - Take photo'),
  ('m_alairasinfo', 'TMemo', 'f_alairas', 'EN', 'PAUSE = New signature       ENTER = Save signature       ESC = No signature', '', '');
