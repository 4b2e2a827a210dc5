-- The English component texts of the name days and the media with their button frames
-- (the controls keyed as in 02_core_lng_code.sql).

-- Loaded again over itself, it replaces its own rows and no others.
DELETE FROM kv_lng WHERE l_lngcode = 'EN' AND CONCAT(l_parents, ';', l_component) IN (
  'F_Main;FR_nevnapok;dbg_nevnap',
  'F_Main;FR_nevnapok;gb_nevnap',
  'F_Main;FR_nevnapok;gb_nevnap;l_nevnap_nev',
  'F_Main;FR_nevnapok;gb_nevnap;l_nevnap_datum',
  'F_Main;FR_nevnapok_butt;gb_nevnapmuv',
  'F_Main;FR_nevnapok_butt;gb_nevnapmuv;sb_nevnap2',
  'F_Main;FR_nevnapok_butt;gb_nevnapmuv;sb_nevnap4',
  'F_Main;FR_nevnapok_butt;gb_nevnapmuv;sb_nevnap8',
  'F_Main;FR_Media;p_media_cim',
  'F_Main;FR_Media;gb_media',
  'F_Main;FR_Media;gb_media;l_media',
  'F_Main;FR_Media;gb_media;dbg_media',
  'F_Main;FR_Media_Butt;gb_mediamuv',
  'F_Main;FR_Media_Butt;gb_mediamuv;sb_media_2',
  'F_Main;FR_Media_Butt;gb_mediamuv;sb_media_4',
  'F_Main;FR_Media_Butt;gb_mediamuv;sb_media_8');

INSERT INTO kv_lng (l_component, l_classname, l_parents, l_lngcode, l_text, l_hint, l_caption) VALUES
  ('dbg_nevnap', 'TDBGrid', 'F_Main;FR_nevnapok', 'EN', 'Id;Name;Date', '', ''),
  ('gb_nevnap', 'TGroupBox', 'F_Main;FR_nevnapok', 'EN', '', '', '[ Name day ]'),
  ('l_nevnap_nev', 'TLabel', 'F_Main;FR_nevnapok;gb_nevnap', 'EN', '', '', 'Id / Name :'),
  ('l_nevnap_datum', 'TLabel', 'F_Main;FR_nevnapok;gb_nevnap', 'EN', '', '', 'Date :'),
  ('gb_nevnapmuv', 'TGroupBox', 'F_Main;FR_nevnapok_butt', 'EN', '', '', '[ Name day operations ]'),
  ('sb_nevnap2', 'TSpeedButton', 'F_Main;FR_nevnapok_butt;gb_nevnapmuv', 'EN', '', '', 'F2 - Save'),
  ('sb_nevnap4', 'TSpeedButton', 'F_Main;FR_nevnapok_butt;gb_nevnapmuv', 'EN', '', '', 'F4 - New'),
  ('sb_nevnap8', 'TSpeedButton', 'F_Main;FR_nevnapok_butt;gb_nevnapmuv', 'EN', '', '', 'F8 - Delete'),
  ('p_media_cim', 'TPanel', 'F_Main;FR_Media', 'EN', '', '', 'Media'),
  ('gb_media', 'TGroupBox', 'F_Main;FR_Media', 'EN', '', '', 'Media'),
  ('l_media', 'TLabel', 'F_Main;FR_Media;gb_media', 'EN', '', '', 'Media :'),
  ('dbg_media', 'TDBGrid', 'F_Main;FR_Media;gb_media', 'EN', 'Id;Media', '', ''),
  ('gb_mediamuv', 'TGroupBox', 'F_Main;FR_Media_Butt', 'EN', '', '', '[ Media operations ]'),
  ('sb_media_2', 'TSpeedButton', 'F_Main;FR_Media_Butt;gb_mediamuv', 'EN', '', '', 'F2 - Save media'),
  ('sb_media_4', 'TSpeedButton', 'F_Main;FR_Media_Butt;gb_mediamuv', 'EN', '', '', 'F4 - New media'),
  ('sb_media_8', 'TSpeedButton', 'F_Main;FR_Media_Butt;gb_mediamuv', 'EN', '', '', 'F8 - Delete media');
