-- The English component texts of the member-list import with its button frame
-- (the controls keyed as in 02_core_lng_code.sql).

-- Loaded again over itself, it replaces its own rows and no others.
DELETE FROM kv_lng WHERE l_lngcode = 'EN' AND CONCAT(l_parents, ';', l_component) IN (
  'F_Main;FR_ucsopimport;l_uicsop',
  'F_Main;FR_ucsopimport;l_ucsi_uj',
  'F_Main;FR_ucsopimport;l_ucsi_torol',
  'F_Main;FR_ucsopimport;l_ucsi_mod',
  'F_Main;FR_ucsopimport;pc;ts2;dbg_ucsoptaglista',
  'F_Main;FR_ucsopimport_butt;gb_tlmuv',
  'F_Main;FR_ucsopimport_butt;gb_tlmuv;sb_tl_2',
  'F_Main;FR_ucsopimport_butt;gb_tlmuv;sb_tl_3',
  'F_Main;FR_ucsopimport_butt;gb_tlmuv;sb_tl_5',
  'F_Main;FR_ucsopimport_butt;gb_tlmuv;sb_tl_6',
  'F_Main;FR_ucsopimport_butt;gb_tlmuv;sb_tl_7',
  'F_Main;FR_ucsopimport_butt;gb_tlmuv;sb_tl_10');

INSERT INTO kv_lng (l_component, l_classname, l_parents, l_lngcode, l_text, l_hint, l_caption) VALUES
  ('l_uicsop', 'TLabel', 'F_Main;FR_ucsopimport', 'EN', '', '', 'Client group :'),
  ('l_ucsi_uj', 'TLabel', 'F_Main;FR_ucsopimport', 'EN', '', '', 'New :'),
  ('l_ucsi_torol', 'TLabel', 'F_Main;FR_ucsopimport', 'EN', '', '', 'To delete :'),
  ('l_ucsi_mod', 'TLabel', 'F_Main;FR_ucsopimport', 'EN', '', '', 'To change :'),
  ('dbg_ucsoptaglista', 'TDBGrid', 'F_Main;FR_ucsopimport;pc;ts2', 'EN', 'Code;Surname;Given name;Born;Company code', '', ''),
  ('gb_tlmuv', 'TGroupBox', 'F_Main;FR_ucsopimport_butt', 'EN', '', '', '[ Member list operations ]'),
  ('sb_tl_2', 'TSpeedButton', 'F_Main;FR_ucsopimport_butt;gb_tlmuv', 'EN', '', '', 'F2 - Excel file'),
  ('sb_tl_3', 'TSpeedButton', 'F_Main;FR_ucsopimport_butt;gb_tlmuv', 'EN', '', '', 'F3 - Client groups'),
  ('sb_tl_5', 'TSpeedButton', 'F_Main;FR_ucsopimport_butt;gb_tlmuv', 'EN', '', '', 'F5 - Add new clients'),
  ('sb_tl_6', 'TSpeedButton', 'F_Main;FR_ucsopimport_butt;gb_tlmuv', 'EN', '', '', 'F6 - Run deletions'),
  ('sb_tl_7', 'TSpeedButton', 'F_Main;FR_ucsopimport_butt;gb_tlmuv', 'EN', '', '', 'F7 - Run changes'),
  ('sb_tl_10', 'TSpeedButton', 'F_Main;FR_ucsopimport_butt;gb_tlmuv', 'EN', '', '', 'F10 - All operations');
