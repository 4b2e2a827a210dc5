-- The English component texts of the invoice list and of the invoice editor's keys of printing and
-- of the list (the controls keyed as in 02_core_lng_code.sql).

-- Loaded again over itself, it replaces its own rows and no others.
DELETE FROM kv_lng WHERE l_lngcode = 'EN' AND CONCAT(l_parents, ';', l_component) IN (
  'F_Main;FR_szla_butt;gb_szla_butt;sb_szla_3',
  'F_Main;FR_szla_butt;gb_szla_butt;sb_szla_11',
  'F_Main;FR_szlamuv;gb_szla_kelte',
  'F_Main;FR_szlamuv;gb_szla_kelte;l_kelt_tol',
  'F_Main;FR_szlamuv;gb_szla_kelte;l_kelt_ig',
  'F_Main;FR_szlamuv;gb_szla_kelte;sb_kelt_fresh',
  'F_Main;FR_szlamuv;gb_szla_kelte;cb_date_filter',
  'F_Main;FR_szlamuv;gb_szla_szures',
  'F_Main;FR_szlamuv;gb_szla_szures;l_szlam_tip',
  'F_Main;FR_szlamuv;gb_szla_szures;l_szlam_fm',
  'F_Main;FR_szlamuv;gb_szla_szures;l_szlsz_filter',
  'F_Main;FR_szlamuv;dbg_szla',
  'F_Main;FR_szlamuv_butt;gb_szlamuv_butt',
  'F_Main;FR_szlamuv_butt;gb_szlamuv_butt;sb_szlamuv_3',
  'F_Main;FR_szlamuv_butt;gb_szlamuv_butt;sb_szlamuv_5',
  'F_Main;FR_szlamuv_butt;gb_szlamuv_butt;sb_szlamuv_8',
  'F_Main;FR_szlamuv_butt;gb_szlamuv_butt;sb_szlamuv_11');

INSERT INTO kv_lng (l_component, l_classname, l_parents, l_lngcode, l_text, l_hint, l_caption) VALUES
  ('sb_szla_3', 'TSpeedButton', 'F_Main;FR_szla_butt;gb_szla_butt', 'EN', '', '', 'F3 - Certified copy'),
  ('sb_szla_11', 'TSpeedButton', 'F_Main;FR_szla_butt;gb_szla_butt', 'EN', '', '', 'F11 - Invoice list'),
  ('gb_szla_kelte', 'TGroupBox', 'F_Main;FR_szlamuv', 'EN', '', '', '[ Date of issue ]'),
  ('l_kelt_tol', 'TLabel', 'F_Main;FR_szlamuv;gb_szla_kelte', 'EN', '', '', '- from'),
  ('l_kelt_ig', 'TLabel', 'F_Main;FR_szlamuv;gb_szla_kelte', 'EN', '', '', '- to'),
  ('sb_kelt_fresh', 'TSpeedButton', 'F_Main;FR_szlamuv;gb_szla_kelte', 'EN', '', '', 'Refresh'),
  ('cb_date_filter', 'TCheckBox', 'F_Main;FR_szlamuv;gb_szla_kelte', 'EN', '', '', 'Filter by date'),
  ('gb_szla_szures', 'TGroupBox', 'F_Main;FR_szlamuv', 'EN', '', '', '[ Invoice filter ]'),
  ('l_szlam_tip', 'TLabel', 'F_Main;FR_szlamuv;gb_szla_szures', 'EN', '', '', 'Invoice type :'),
  ('l_szlam_fm', 'TLabel', 'F_Main;FR_szlamuv;gb_szla_szures', 'EN', '', '', 'Payment method :'),
  ('l_szlsz_filter', 'TLabel', 'F_Main;FR_szlamuv;gb_szla_szures', 'EN', '', '', 'Invoice number :'),
  ('dbg_szla', 'TDBGrid', 'F_Main;FR_szlamuv', 'EN', 'Number;Type;Issued;Id;Buyer (company);Buyer (client);Member code;Gross total;Issued by', '', ''),
  ('gb_szlamuv_butt', 'TGroupBox', 'F_Main;FR_szlamuv_butt', 'EN', '', '', '[ Invoice list operations ]'),
  ('sb_szlamuv_3', 'TSpeedButton', 'F_Main;FR_szlamuv_butt;gb_szlamuv_butt', 'EN', '', '', 'F3 - Load invoice'),
  ('sb_szlamuv_5', 'TSpeedButton', 'F_Main;FR_szlamuv_butt;gb_szlamuv_butt', 'EN', '', '', 'F5 - Copy invoice'),
  ('sb_szlamuv_8', 'TSpeedButton', 'F_Main;FR_szlamuv_butt;gb_szlamuv_butt', 'EN', '', '', 'F8 - Reverse invoice'),
  ('sb_szlamuv_11', 'TSpeedButton', 'F_Main;FR_szlamuv_butt;gb_szlamuv_butt', 'EN', '', '', 'F11 - Invoicing');
