// Applies the theme before the first paint: the page's policy allows no
// inline script, so this runs from its own file, reading the stored mode that
// the host wrote into the root element.
(function () {
  var root = document.documentElement;
  var mode = root.getAttribute("data-theme-mode");
  if (mode !== "light" && mode !== "dark") mode = "system";
  var dark = false;
  try {
    dark = mode === "dark" || (mode === "system" && window.matchMedia("(prefers-color-scheme: dark)").matches);
  } catch (e) {}
  var applied = dark ? "dark" : "light";
  root.setAttribute("data-theme", applied);
  root.setAttribute("data-theme-mode", mode);
  root.style.colorScheme = applied;
  var meta = document.querySelector('meta[name="theme-color"]');
  if (meta) meta.setAttribute("content", dark ? "#17191d" : "#0a66c2");
})();
