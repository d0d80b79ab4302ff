// Holds the page's layering: shared components never reach into a screen, a
// screen never reaches into another screen's folder (what two screens share
// lives in components/ or a module beside them), and the API client knows
// neither. The shell (app.tsx, router, i18n) sits above them all and may
// import any of them.
import path from "node:path";

const marker = `${path.sep}ui${path.sep}src${path.sep}`;

// Where a file sits: { layer: "components" | "screens" | "api" | "shell", screen? }.
function placeOf(relative) {
  const parts = relative.split(path.sep);
  if (parts[0] === "screens" && parts.length > 2) return { layer: "screens", screen: parts[1] };
  if (parts[0] === "components" || parts[0] === "api") return { layer: parts[0] };
  return { layer: "shell" };
}

function fault(from, to) {
  if (to.layer === "shell") return null;
  if (from.layer === "components" && to.layer === "screens") return "componentsImportScreen";
  if (from.layer === "api" && (to.layer === "screens" || to.layer === "components")) return "apiImportsPage";
  if (from.layer === "screens" && to.layer === "screens" && from.screen !== to.screen) return "screenImportsScreen";
  return null;
}

export default {
  meta: {
    type: "problem",
    docs: { description: "keeps components, screens and the API client in their layers" },
    schema: [],
    messages: {
      componentsImportScreen: "A component must not import a screen ({{target}}): move what it needs into components/.",
      screenImportsScreen: "The screen '{{screen}}' must not import from the screen '{{other}}' ({{target}}): move the shared piece into components/ or a shared module, or compose the screens in the shell.",
      apiImportsPage: "The API client must not import components or screens ({{target}}).",
    },
  },
  create(context) {
    const file = path.resolve(context.filename);
    const at = file.lastIndexOf(marker);
    if (at < 0) return {};
    const root = file.slice(0, at + marker.length);
    const from = placeOf(path.relative(root, file));
    if (from.layer === "shell") return {};

    function check(source) {
      if (!source || source.type !== "Literal" || typeof source.value !== "string") return;
      if (!source.value.startsWith(".")) return;
      const target = path.resolve(path.dirname(file), source.value);
      const relative = path.relative(root, target);
      if (relative.startsWith("..")) return;
      const to = placeOf(relative);
      const messageId = fault(from, to);
      if (messageId) {
        context.report({
          node: source,
          messageId,
          data: { target: source.value, screen: from.screen ?? "", other: to.screen ?? "" },
        });
      }
    }

    return {
      ImportDeclaration: (node) => check(node.source),
      ExportNamedDeclaration: (node) => check(node.source),
      ExportAllDeclaration: (node) => check(node.source),
      ImportExpression: (node) => check(node.source),
    };
  },
};
