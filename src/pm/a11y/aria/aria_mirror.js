// The page's mirror of the accessible tree (aria_mirror.cpp), linked in as an Emscripten library.
//
// The canvas shows the desktop's pixels, which a browser's screen reader cannot read; this keeps
// an element for each accessible object in a visually hidden part of the document, with the
// ARIA role, name and states the window system gives it, in the tree's order:
//   push button -> <button> (aria-disabled while it cannot be pressed, aria-pressed="true" while
//                  it is drawn pressed, aria-description), frame -> group, dialog -> dialog
//                  (aria-modal), status bar -> role=status (a polite live region, so each new
//                  text is spoken), label -> its text, image -> img, panel -> group when named,
//                  menu bar, menu, menu item, list; title bars and fillers say nothing.
// Elements are kept by window handle, so a screen reader's place survives an update. Activating
// a mirrored button (a click, or Enter or Space on it) queues a click request in the canvas
// host's queue (record kind 8), carried out when the program next fetches its input.
mergeInto(LibraryManager.library, {
  $PMAria: {
    root: null,
    elements: {},  // window handle -> {el, role}
    pending: null,  // the last tree given before the first frame was on the screen (JSON)

    container: function() {
      if (PMAria.root) return PMAria.root;
      var root = document.createElement('div');
      root.id = 'pm-accessible';
      // Visually hidden, yet in the accessibility tree.
      root.style.cssText = 'position:absolute;left:0;top:0;width:1px;height:1px;overflow:hidden;' +
                           'clip-path:inset(50%);white-space:nowrap;';
      document.body.appendChild(root);
      PMAria.root = root;
      return root;
    },

    make: function(o) {
      var el;
      switch (o.role) {
      case 'push button':
        el = document.createElement('button');
        el.type = 'button';
        el.addEventListener('click', function() {
          if (el.getAttribute('aria-disabled') === 'true') return;
          PMCanvas.push([8, o.id | 0, 0, 0, 0, 0, 0]);
        });
        break;
      case 'status bar':
        el = document.createElement('div');
        el.setAttribute('role', 'status');
        el.setAttribute('aria-live', 'polite');
        break;
      case 'dialog':
        el = document.createElement('div');
        el.setAttribute('role', 'dialog');
        break;
      case 'frame':
        el = document.createElement('div');
        el.setAttribute('role', 'group');
        break;
      case 'image':
        el = document.createElement('div');
        el.setAttribute('role', 'img');
        break;
      case 'menu bar':
        el = document.createElement('div');
        el.setAttribute('role', 'menubar');
        break;
      case 'menu':
        el = document.createElement('div');
        el.setAttribute('role', 'menu');
        break;
      case 'menu item':
        el = document.createElement('div');
        el.setAttribute('role', 'menuitem');
        break;
      case 'list':
        el = document.createElement('div');
        el.setAttribute('role', 'list');
        break;
      default:  // label, panel, title bar, filler
        el = document.createElement('div');
      }
      el.dataset.pmId = String(o.id);
      return el;
    },

    // Sets an attribute only when it changes, so that screen readers hear only real changes.
    attr: function(el, name, value) {
      if (value === null) {
        if (el.hasAttribute(name)) el.removeAttribute(name);
      } else if (el.getAttribute(name) !== value) {
        el.setAttribute(name, value);
      }
    },

    // The text an element shows itself, before its children.
    ownText: function(el, text) {
      var node = el.firstChild;
      if (!node || node.nodeType !== Node.TEXT_NODE) {
        node = document.createTextNode('');
        el.insertBefore(node, el.firstChild);
      }
      if (node.nodeValue !== text) node.nodeValue = text;
    },

    update: function(tree) {
      var byId = {};
      tree.objects.forEach(function(o) { byId[o.id] = o; });
      var seen = {};
      tree.objects.forEach(function(o) {
        var kept = PMAria.elements[o.id];
        if (kept && kept.role !== o.role) {
          kept.el.remove();
          kept = null;
        }
        if (!kept) {
          kept = {el: PMAria.make(o), role: o.role};
          PMAria.elements[o.id] = kept;
        }
        seen[o.id] = true;
        var el = kept.el;
        var states = {};
        o.states.forEach(function(s) { states[s] = true; });
        var named = o.name !== '';
        switch (o.role) {
        case 'push button':
          PMAria.ownText(el, o.name);
          PMAria.attr(el, 'aria-disabled', states.enabled ? null : 'true');
          PMAria.attr(el, 'aria-pressed', states.pressed ? 'true' : null);
          break;
        case 'status bar':
        case 'label':
          PMAria.ownText(el, o.hasText ? o.text : o.name);
          if (o.role === 'status bar') PMAria.attr(el, 'aria-label', null);
          break;
        case 'dialog':
          PMAria.attr(el, 'aria-label', named ? o.name : null);
          PMAria.attr(el, 'aria-modal', states.modal ? 'true' : null);
          break;
        case 'image':
          PMAria.attr(el, 'role', named ? 'img' : 'presentation');
          PMAria.attr(el, 'aria-label', named ? o.name : null);
          break;
        case 'panel':
          PMAria.attr(el, 'role', named ? 'group' : null);
          PMAria.attr(el, 'aria-label', named ? o.name : null);
          break;
        case 'title bar':
        case 'filler':
          break;
        default:
          PMAria.attr(el, 'aria-label', named ? o.name : null);
        }
        PMAria.attr(el, 'aria-description', o.description !== '' ? o.description : null);
      });
      // Children in the tree's order, each under its parent's element. Only an element out of
      // place moves: a move takes the focus from a button a screen reader is on.
      var place = function(parent, ids) {
        var next = parent.firstElementChild;
        ids.forEach(function(id) {
          var kept = PMAria.elements[id];
          if (!kept) return;
          if (kept.el === next) next = next.nextElementSibling;
          else parent.insertBefore(kept.el, next);
        });
        ids.forEach(function(id) {
          if (PMAria.elements[id]) place(PMAria.elements[id].el, byId[id].children);
        });
      };
      place(PMAria.container(), tree.top);
      Object.keys(PMAria.elements).forEach(function(id) {
        if (!seen[id]) {
          PMAria.elements[id].el.remove();
          delete PMAria.elements[id];
        }
      });
    },
  },

  pm_aria_update__deps: ['$PMAria', '$PMCanvas'],
  pm_aria_update: function(json) {
    var text = UTF8ToString(json);
    if (!PMCanvas.deferring) {
      PMAria.update(JSON.parse(text));
      return;
    }
    // Before the first frame is on the screen only the last tree is kept; it is mirrored then.
    if (PMAria.pending === null) {
      PMCanvas.later(function() {
        var latest = PMAria.pending;
        PMAria.pending = null;
        PMAria.update(JSON.parse(latest));
      });
    }
    PMAria.pending = text;
  },
});
