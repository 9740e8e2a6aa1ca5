#pragma once

#include "report.h"

#include <QByteArray>
#include <QString>

// Report templates (".lrf" files in the working directory, or the same format as a Qt
// resource) are XML. All lengths are millimetres with a decimal point; views are placed
// from their band's top left corner (inside the page margins). Example:
//
//   <?xml version="1.0" encoding="UTF-8"?>
//   <report>
//     <page size="A4" orientation="portrait" left="10" top="10" right="10" bottom="10"/>
//     <band type="pageheader" name="Fej" height="22" source="table1">
//       <picture name="Picture1" x="0" y="0" w="40" h="20" file="logo.jpg" fit="keep"/>
//       <text name="Cim" x="50" y="0" w="90" h="8" font="Arial" size="12" bold="1" align="center">Számla</text>
//       <text name="Vevo" x="50" y="9" w="90" h="10" size="9" wrap="1">[AVNEV1]
//   [AVIRSZAM] [AVVAROS]</text>
//       <line x="0" y="21" w="190" h="0" linewidth="0.3"/>
//     </band>
//     <band type="masterdata" name="Tetelek" height="5" source="tetelek">
//       <text x="0" y="0" w="120" h="5" frame="left bottom">[NEV]</text>
//       <text x="120" y="0" w="70" h="5" align="right" format="### ### ##0.00 Ft" fit="shrink" frame="all">[ertek]</text>
//     </band>
//     <band type="summary" name="Osszesen" height="12">
//       <frame x="100" y="1" w="90" h="10" linewidth="0.2"/>
//       <text name="Memo70" x="100" y="2" w="90" h="8" bold="1" align="right" valign="center">Összesen: [FormatFloat('### ### ##0.00 Ft', [osszeg])]</text>
//     </band>
//     <band type="pagefooter" name="Lab" height="6">
//       <text name="labsor" x="0" y="0" w="190" h="6" size="8" align="center">[PAGE#]. oldal / [TOTALPAGES]</text>
//     </band>
//   </report>
//
// <page> (optional, at most one): size A3, A4 (default), A5 or Letter, or width= and height=;
//   orientation portrait (default) or landscape; margins left, top, right, bottom (default 10).
// <band>: type title, pageheader, columnheader, masterdata, summary or pagefooter (each at most
//   once; placement follows the type, not the order in the file); name, height, source (the
//   name of a data source the program gives: the master data band prints once per row of it,
//   other bands read their unqualified [fields] from its current row).
// Views, all with name (optional; looked up without regard to case) and x, y, w, h:
//   <text>  content is the text: lines separated by line breaks, each line trimmed, blank
//           lines at the start and the end dropped; [expressions] as Report::prepare says.
//           font (default Arial, printed as Liberation Sans), size (points, default 10),
//           bold, italic, wrap (0/1 or false/true, default 0), grow (0/1: the rectangle,
//           and its band with it, grows for the lines a row's text needs), align left/center/right,
//           valign top/center/bottom, frame all, none, or a list of left top right bottom,
//           linewidth (frame lines, default 0.2), format (display format of numbers and dates),
//           fit (a line wider than the box: ellipsis, the default, cuts it and ends it in "…";
//           shrink draws a figure narrower, whole; see View).
//   <picture> file (read from the working directory at each preparation), fit keep (default:
//           in proportion, centred) or stretch.
//   <line>  from (x, y) to (x + w, y + h); linewidth.
//   <frame> a rectangle; linewidth.
// Anything else - an unknown element, attribute or value - is an error that names the line.
// The text of a view named "Listacim" (a list's title) is the title of the report's PDF files.

namespace report {

// Throws Error: "A jelentés sablon nem olvasható: PATH" for a file that cannot be read,
// "A jelentés sablon hibás: PATH, N. sor: WHAT" for one that is not a valid template.
Report loadTemplate(const QString& path);
Report parseTemplate(const QByteArray& xml, const QString& name);

} // namespace report
