// The files the reader writes (exports) reach the user as downloads with their names:
// the page's file store is walked each time the reader waits for a key.
"use strict";

function download(name, bytes, type) {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([bytes], { type }));
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
}

// Offers each file of the store (emscripten's file system) that is new or changed
// since the last look; files is the page's own record (path -> { bytes, mtime }),
// which outlives one run of the reader.
function collectFiles(fs, files) {
  const walk = (dir) => {
    for (const name of fs.readdir(dir)) {
      if (name === "." || name === "..") continue;
      const path = dir === "/" ? `/${name}` : `${dir}/${name}`;
      if (path === "/dev" || path === "/proc") continue;
      const stat = fs.stat(path);
      if (fs.isDir(stat.mode)) walk(path);
      else if (fs.isFile(stat.mode)) {
        const known = files.get(path);
        const mtime = stat.mtime.getTime();
        if (known && known.mtime === mtime && known.bytes.length === stat.size) continue;
        const bytes = fs.readFile(path);
        files.set(path, { bytes, mtime });
        download(name, bytes, "text/plain");
      }
    }
  };
  walk("/");
  for (const path of [...files.keys()]) if (!fs.analyzePath(path).exists) files.delete(path);
}
