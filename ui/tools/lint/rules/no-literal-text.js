// Visible text comes from the catalogue through t(): a word written into the
// markup would stay untranslated and escape the catalogue's checks. Flags JSX
// text with letters in it, string children such as {"Texte"}, and literal
// strings given to the attributes a person reads or hears.
const spoken = new Set(["title", "aria-label", "placeholder", "alt", "aria-placeholder", "aria-roledescription", "aria-valuetext"]);
const letter = /\p{L}/u;

// The literal texts an expression may give: a string or a template without
// placeholders, and the branches of a condition (cond ? "Oui" : "Non").
function literalTexts(node) {
  if (!node) return [];
  if (node.type === "ConditionalExpression") return [...literalTexts(node.consequent), ...literalTexts(node.alternate)];
  if (node.type === "LogicalExpression") return literalTexts(node.right);
  const text = literalText(node);
  return text === null ? [] : [text];
}

function literalText(node) {
  if (!node) return null;
  if (node.type === "Literal" && typeof node.value === "string") return node.value;
  if (node.type === "TemplateLiteral" && node.expressions.length === 0) return node.quasis[0].value.cooked ?? "";
  if (node.type === "JSXExpressionContainer") return literalText(node.expression);
  return null;
}

export default {
  meta: {
    type: "problem",
    docs: { description: "forbids visible text written into JSX instead of taken from the catalogue" },
    schema: [],
    messages: {
      text: "Visible text \"{{text}}\" is written into the markup: take it from the catalogue with t().",
      attribute: "The attribute {{name}}=\"{{text}}\" is written into the markup: take it from the catalogue with t().",
    },
  },
  create(context) {
    const short = (text) => (text.trim().length > 40 ? `${text.trim().slice(0, 40)}…` : text.trim());
    return {
      JSXText(node) {
        if (letter.test(node.value)) context.report({ node, messageId: "text", data: { text: short(node.value) } });
      },
      JSXExpressionContainer(node) {
        if (node.parent.type !== "JSXElement" && node.parent.type !== "JSXFragment") return;
        for (const text of literalTexts(node.expression)) {
          if (letter.test(text)) context.report({ node, messageId: "text", data: { text: short(text) } });
        }
      },
      JSXAttribute(node) {
        if (node.name.type !== "JSXIdentifier" || !spoken.has(node.name.name)) return;
        const value = node.value?.type === "JSXExpressionContainer" ? node.value.expression : node.value;
        for (const text of literalTexts(value)) {
          if (letter.test(text)) {
            context.report({ node, messageId: "attribute", data: { name: node.name.name, text: short(text) } });
          }
        }
      },
    };
  },
};
