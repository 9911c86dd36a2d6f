// A print run of the reader (an HP PCL or Epson ESC/P stream) as pages for the
// browser's print dialog, or as a download of the stream where the browser cannot print.
"use strict";

// The printer's pages from the stream the reader sent (HP PCL or Epson ESC/P): a sheet
// ends with a form feed or after the page length the stream set; bold, italic and
// underline as its control codes switch them.
function printedPages(stream, glyphs) {
  const sheets = [];
  let pageLength = 66;
  let lines = [];
  let line = [];
  const style = { b: false, i: false, u: false };
  let run = null;
  const put = (ch) => {
    if (!run || run.b !== style.b || run.i !== style.i || run.u !== style.u) {
      run = { ...style, text: "" };
      line.push(run);
    }
    run.text += ch;
  };
  const endLine = () => {
    lines.push(line);
    line = [];
    run = null;
    if (lines.length >= pageLength) endSheet();
  };
  const endSheet = () => {
    if (line.length) endLine();
    if (lines.length) sheets.push(lines);
    lines = [];
  };
  for (let i = 0; i < stream.length; ++i) {
    const b = stream[i];
    if (b === 0x1b && i + 1 < stream.length) {
      const c = String.fromCharCode(stream[i + 1]);
      if (c === "(" || c === "&") {
        // PCL: ESC ( s 5 B, ESC & d D, ESC & l 66 P ...
        let j = i + 3;
        let value = "";
        while (j < stream.length && /[0-9]/.test(String.fromCharCode(stream[j]))) value += String.fromCharCode(stream[j++]);
        const command = `${c}${String.fromCharCode(stream[i + 2])}${String.fromCharCode(stream[j])}`;
        const n = Number(value || 0);
        if (command === "(sB") style.b = n > 0;
        else if (command === "(sS") style.i = n > 0;
        else if (command === "&dD") style.u = true;
        else if (command === "&d@") style.u = false;
        else if (command === "&lP" && n > 0) pageLength = n;
        i = j;
      } else if (c === "E" || c === "F") { style.b = c === "E"; i += 1; }
      else if (c === "4" || c === "5") { style.i = c === "4"; i += 1; }
      else if (c === "-") { style.u = (stream[i + 2] & 1) === 1; i += 2; }
      else if (c === "C") { if (stream[i + 2] > 0) pageLength = stream[i + 2]; i += 2; }
      else i += 1;
    } else if (b === 0x0a) endLine();
    else if (b === 0x0c) endSheet();
    else if (b !== 0x0d) put(String.fromCodePoint(glyphs[b]));
  }
  endSheet();
  return sheets.map((sheet) => {
    const page = document.createElement("section");
    page.className = "sheet";
    for (const l of sheet) {
      for (const r of l) {
        let node = document.createTextNode(r.text);
        for (const [on, tag] of [[r.u, "u"], [r.i, "i"], [r.b, "b"]])
          if (on) {
            const wrap = document.createElement(tag);
            wrap.append(node);
            node = wrap;
          }
        page.append(node);
      }
      page.append("\n");
    }
    return page;
  });
}

// The pages of a print job go to the browser's print dialog; the notice offers the
// stream itself as a file.
function printStream(stream, glyphs) {
  const pages = printedPages(stream, glyphs);
  document.getElementById("print-pages").replaceChildren(...pages);
  if (typeof window.print === "function") {
    document.body.classList.add("print-job");
    show(`Printed ${pages.length} page${pages.length === 1 ? "" : "s"} through the browser's print dialog.`,
         "Save the printer stream", () => download("printout.prn", stream, "application/octet-stream"));
    window.print();
  } else {
    download("printout.prn", stream, "application/octet-stream");
    show("This browser cannot print: the printer stream was saved as printout.prn.");
  }
}
