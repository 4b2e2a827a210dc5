-- The English component texts of the loyalty points with their button frame
-- (the controls keyed as in 02_core_lng_code.sql).

-- Loaded again over itself, it replaces its own rows and no others.
DELETE FROM kv_lng WHERE l_lngcode = 'EN' AND CONCAT(l_parents, ';', l_component) IN (
  'F_Main;FR_PontKiosztas;dbg_pont_csoportok',
  'F_Main;FR_PontKiosztas;p_pont_cim',
  'F_Main;FR_PontKiosztas;dbg_userlist',
  'F_Main;FR_PontKiosztas;lc_pont_id',
  'F_Main;FR_PontKiosztas;lc_pont_tol',
  'F_Main;FR_PontKiosztas;lc_pont_megnevezes',
  'F_Main;FR_PontKiosztas;gb_szabalyok',
  'F_Main;FR_PontKiosztas;gb_szabalyok;lc_dt_tol',
  'F_Main;FR_PontKiosztas;gb_szabalyok;lc_dt_ig',
  'F_Main;FR_PontKiosztas;gb_szabalyok;lc_pont_min',
  'F_Main;FR_PontKiosztas;gb_szabalyok;lc_pont_kihagy',
  'F_Main;FR_PontKiosztas;gb_szabalyok;cb_pont_csokkent',
  'F_Main;FR_PontKiosztas_Butt;gb_pontmuv',
  'F_Main;FR_PontKiosztas_Butt;gb_pontmuv;sb_pontkiosztas_1',
  'F_Main;FR_PontKiosztas_Butt;gb_pontmuv;sb_pontkiosztas_2',
  'F_Main;FR_PontKiosztas_Butt;gb_pontmuv;sb_pontkiosztas_3');

INSERT INTO kv_lng (l_component, l_classname, l_parents, l_lngcode, l_text, l_hint, l_caption) VALUES
  ('dbg_pont_csoportok', 'TDBGrid', 'F_Main;FR_PontKiosztas', 'EN', 'Id;From;To;Name', '', ''),
  ('p_pont_cim', 'TPanel', 'F_Main;FR_PontKiosztas', 'EN', '', '', 'Loyalty points'),
  ('dbg_userlist', 'TDBGrid', 'F_Main;FR_PontKiosztas', 'EN', 'Id;Client;Points;Loyalty group', '', ''),
  ('lc_pont_id', 'TLabel', 'F_Main;FR_PontKiosztas', 'EN', '', '', 'Number :'),
  ('lc_pont_tol', 'TLabel', 'F_Main;FR_PontKiosztas', 'EN', '', '', 'From / To :'),
  ('lc_pont_megnevezes', 'TLabel', 'F_Main;FR_PontKiosztas', 'EN', '', '', 'Name :'),
  ('gb_szabalyok', 'TGroupBox', 'F_Main;FR_PontKiosztas', 'EN', '', '', 'Rules'),
  ('lc_dt_tol', 'TLabel', 'F_Main;FR_PontKiosztas;gb_szabalyok', 'EN', '', '', 'Period start :'),
  ('lc_dt_ig', 'TLabel', 'F_Main;FR_PontKiosztas;gb_szabalyok', 'EN', '', '', 'Period end :'),
  ('lc_pont_min', 'TLabel', 'F_Main;FR_PontKiosztas;gb_szabalyok', 'EN', '', '', 'Least entries a week :'),
  ('lc_pont_kihagy', 'TLabel', 'F_Main;FR_PontKiosztas;gb_szabalyok', 'EN', '', '', 'Occasions that may be missed :'),
  ('cb_pont_csokkent', 'TCheckBox', 'F_Main;FR_PontKiosztas;gb_szabalyok', 'EN', '', '', 'Decrease'),
  ('gb_pontmuv', 'TGroupBox', 'F_Main;FR_PontKiosztas_Butt', 'EN', '', '', '[ Loyalty point operations ]'),
  ('sb_pontkiosztas_1', 'TSpeedButton', 'F_Main;FR_PontKiosztas_Butt;gb_pontmuv', 'EN', '', '', 'F1 - New group'),
  ('sb_pontkiosztas_2', 'TSpeedButton', 'F_Main;FR_PontKiosztas_Butt;gb_pontmuv', 'EN', '', '', 'F2 - Save group'),
  ('sb_pontkiosztas_3', 'TSpeedButton', 'F_Main;FR_PontKiosztas_Butt;gb_pontmuv', 'EN', '', '', 'F3 - Award points');
