-- The English component texts of the mail screen with its button frame
-- (the controls keyed as in 02_core_lng_code.sql).

-- Loaded again over itself, it replaces its own rows and no others.
DELETE FROM kv_lng WHERE l_lngcode = 'EN' AND CONCAT(l_parents, ';', l_component) IN (
  'F_Main;FR_email;l_mail_cim',
  'F_Main;FR_email;gb_mail_body',
  'F_Main;FR_email;gb_mail_body;l_mail_from',
  'F_Main;FR_email;gb_mail_body;l_mail_to',
  'F_Main;FR_email;gb_mail_body;l_mail_sub',
  'F_Main;FR_email;gb_mail_body;l_mail_msg',
  'F_Main;FR_email;gb_mail_body;l_mail_att',
  'F_Main;FR_email;gb_mail_body;b_mail_att',
  'F_Main;FR_email;gb_mail_body;b_mail_send',
  'F_Main;FR_email_butt;gb_mailmuv');

INSERT INTO kv_lng (l_component, l_classname, l_parents, l_lngcode, l_text, l_hint, l_caption) VALUES
  ('l_mail_cim', 'TLabel', 'F_Main;FR_email', 'EN', '', '', 'Mail'),
  ('gb_mail_body', 'TGroupBox', 'F_Main;FR_email', 'EN', '', '', 'Message'),
  ('l_mail_from', 'TLabel', 'F_Main;FR_email;gb_mail_body', 'EN', '', '', 'From :'),
  ('l_mail_to', 'TLabel', 'F_Main;FR_email;gb_mail_body', 'EN', '', '', 'To... :'),
  ('l_mail_sub', 'TLabel', 'F_Main;FR_email;gb_mail_body', 'EN', '', '', 'Subject :'),
  ('l_mail_msg', 'TLabel', 'F_Main;FR_email;gb_mail_body', 'EN', '', '', 'Message :'),
  ('l_mail_att', 'TLabel', 'F_Main;FR_email;gb_mail_body', 'EN', '', '', 'Attachment :'),
  ('b_mail_att', 'TButton', 'F_Main;FR_email;gb_mail_body', 'EN', '', '', 'Attach file'),
  ('b_mail_send', 'TButton', 'F_Main;FR_email;gb_mail_body', 'EN', '', '', 'Send'),
  ('gb_mailmuv', 'TGroupBox', 'F_Main;FR_email_butt', 'EN', '', '', '[ Mailing operations ]');
