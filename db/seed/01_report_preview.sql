-- The message texts of the print preview.

INSERT IGNORE INTO kv_lng_text (lt_lngcode, lt_code, lt_text) VALUES
  ('HU', 'prev_print', 'Nyomtatás'),
  ('EN', 'prev_print', 'Print'),
  ('HU', 'prev_pdf', 'Mentés PDF-be'),
  ('EN', 'prev_pdf', 'Save as PDF'),
  ('HU', 'prev_close', 'Bezárás'),
  ('EN', 'prev_close', 'Close'),
  ('HU', 'prev_pages', '%1 oldal'),
  ('EN', 'prev_pages', '%1 pages'),
  ('HU', 'prev_noprinter', 'Nincs telepített nyomtató'),
  ('EN', 'prev_noprinter', 'No printer is installed'),
  ('HU', 'prev_printed', 'Kinyomtatva: %1'),
  ('EN', 'prev_printed', 'Printed on %1'),
  ('HU', 'prev_pdftitle', 'Mentés PDF-be'),
  ('EN', 'prev_pdftitle', 'Save as PDF'),
  ('HU', 'prev_pdfsaved', 'Elmentve: %1'),
  ('EN', 'prev_pdfsaved', 'Saved as %1');
