// Runs before the program's own JavaScript, in its scope. The program finds its fonts in its
// file system under /fonts (src/pm/gpi/faces_embedded.cpp): the page fetches them while the
// WebAssembly module loads, and the program starts once both are there.
var pmFontFiles = ['DejaVuSans.ttf'];
var pmFonts = pmFontFiles.map(function(name) {
  return fetch(name).then(function(response) {
    if (!response.ok) throw new Error(name + ': ' + response.status + ' ' + response.statusText);
    return response.arrayBuffer();
  });
});
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function() {
  addRunDependency('pm-fonts');
  Promise.all(pmFonts).then(function(buffers) {
    FS.mkdir('/fonts');
    buffers.forEach(function(buffer, i) {
      FS.writeFile('/fonts/' + pmFontFiles[i], new Uint8Array(buffer));
    });
    removeRunDependency('pm-fonts');
  }, function(error) {
    // Without its fonts the program still starts, and says which font it could not find.
    err('cannot load the fonts: ' + error.message);
    removeRunDependency('pm-fonts');
  });
});
