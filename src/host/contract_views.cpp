#include "host/contract_views.h"

#include <string_view>

namespace calepa {
namespace {

constexpr std::string_view kGeneratedBy =
    "Generated from the host's table of views (the view entries of src/host/routes*.cpp)\n"
    "by scripts/generate-contract: do not edit; a test fails when it differs.";

// The parameter may be left out: it has a meaning when empty.
bool optionalParam(const ViewParam& param) {
  switch (param.kind) {
    case ViewParamKind::Id:
    case ViewParamKind::Account:
      return false;
    case ViewParamKind::Choice:
      return param.fallback.has_value();
    case ViewParamKind::Text:
    case ViewParamKind::Month:
    case ViewParamKind::Count:
      break;
  }
  return true;
}

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string typeScriptType(const ViewParam& param) {
  switch (param.kind) {
    case ViewParamKind::Choice: {
      std::string type;
      if (param.fallback && param.fallback->empty()) type = "\"\"";
      for (const std::string& choice : param.choices) {
        if (!type.empty()) type += " | ";
        type += quoted(choice);
      }
      return type;
    }
    case ViewParamKind::Count:
      return "number";
    case ViewParamKind::Text:
    case ViewParamKind::Id:
    case ViewParamKind::Account:
    case ViewParamKind::Month:
      break;
  }
  return "string";
}

std::string kindText(const ViewParam& param) {
  switch (param.kind) {
    case ViewParamKind::Text:
      return "text";
    case ViewParamKind::Id:
      return "id";
    case ViewParamKind::Account:
      return "account id";
    case ViewParamKind::Choice: {
      std::string text;
      for (const std::string& choice : param.choices) {
        if (!text.empty()) text += ", ";
        text += "`" + choice + "`";
      }
      return "one of " + text;
    }
    case ViewParamKind::Month:
      return "month `YYYY-MM`";
    case ViewParamKind::Count:
      return "whole number";
  }
  return "text";
}

// What an empty or missing parameter stands for.
std::string emptyText(const ViewParam& param) {
  switch (param.kind) {
    case ViewParamKind::Text:
    case ViewParamKind::Id:
      return "\"\"";
    case ViewParamKind::Account:
      return "refused";
    case ViewParamKind::Choice:
      if (!param.fallback) return "refused";
      return param.fallback->empty() ? "\"\"" : "`" + *param.fallback + "`";
    case ViewParamKind::Month:
      switch (param.monthDefault) {
        case MonthDefault::Current:
          return "the current month";
        case MonthDefault::SameAs:
          return "`" + param.sameAs + "`";
        case MonthDefault::None:
          return "none";
      }
      break;
    case ViewParamKind::Count:
      return std::to_string(param.countFallback) + " (also below 1)";
  }
  return "\"\"";
}

// What the request is refused for (400 bad-request), or "".
std::string refusedText(const ViewParam& param) {
  switch (param.kind) {
    case ViewParamKind::Account:
      return "no account of the document has this id";
    case ViewParamKind::Choice:
      return "another value";
    case ViewParamKind::Month:
      return "not a month";
    case ViewParamKind::Count:
      return "not a whole number";
    case ViewParamKind::Text:
    case ViewParamKind::Id:
      break;
  }
  return "";
}

std::string capitalised(std::string text) {
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 32);
  return text;
}

// The anchor of a heading, as the docs' readers make it.
std::string lowerCase(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return text;
}

}  // namespace

std::string viewParamsTypeScript(const RouteTable& routes) {
  std::string out;
  out += "// ";
  for (char c : kGeneratedBy) out += c == '\n' ? std::string("\n// ") : std::string(1, c);
  out += "\n\n/** The parameters of each view, as the page sends them in the view's address. */\n";
  out += "export interface ViewParams {\n";
  for (const auto& [name, route] : routes.views) {
    out += "  /** " + route.summary + " */\n";
    if (route.params.empty()) {
      out += "  " + name + ": Record<string, never>;\n";
      continue;
    }
    out += "  " + name + ": {\n";
    for (const ViewParam& param : route.params) {
      const std::string empty = emptyText(param);
      out += "    /** " + capitalised(param.description) +
             (empty == "\"\"" ? std::string() : "; empty: " + empty) + ". */\n";
      out += "    " + param.name + (optionalParam(param) ? "?: " : ": ") + typeScriptType(param) +
             ";\n";
    }
    out += "  };\n";
  }
  out += "}\n\nexport type ViewParamsName = keyof ViewParams;\n";
  return out;
}

std::string viewParamsMarkdown(const RouteTable& routes) {
  std::string out;
  out += "# Views and their parameters\n\n<!-- ";
  out += kGeneratedBy;
  out += " -->\n\n";
  out +=
      "`GET /api/views/<view>?<parameters>` answers the view's model with its `\"revision\"`.\n"
      "The parameters are the texts of the query; a missing one counts as an empty one, and\n"
      "\"empty\" below says what an empty one stands for. A parameter that does not read\n"
      "(\"refused\") is answered 400 `bad-request` and nothing else is read; the parameters\n"
      "are read in the order given. Any other parameter is ignored. The page's types of the\n"
      "same parameters are `ViewParams` in `ui/src/api/views.gen.ts`; the models are\n"
      "described in [the API](../API.md#views) and typed in the page's `api.ts` files.\n\n";
  out += "| View | Parameters |\n|---|---|\n";
  for (const auto& [name, route] : routes.views) {
    std::string params;
    for (const ViewParam& param : route.params) {
      if (!params.empty()) params += ", ";
      params += "`" + param.name + "`";
    }
    out += "| [`" + name + "`](#" + lowerCase(name) + ") | " + (params.empty() ? "none" : params) +
           " |\n";
  }
  for (const auto& [name, route] : routes.views) {
    out += "\n## " + name + "\n\n" + route.summary + "\n";
    if (!route.navigatorMonth.empty()) {
      out +=
          "\nThe model also holds `previousMonth` and `nextMonth`, the months before and after `" +
          route.navigatorMonth + "`, where the month navigator's buttons go.\n";
    }
    if (route.params.empty()) {
      out += "\nNo parameters.\n";
      continue;
    }
    out += "\n| Parameter | Type | Empty | Refused when | Meaning |\n|---|---|---|---|---|\n";
    for (const ViewParam& param : route.params) {
      const std::string refused = refusedText(param);
      out += "| `" + param.name + "` | " + kindText(param) + " | " + emptyText(param) + " | " +
             (refused.empty() ? "never" : refused) + " | " + param.description + " |\n";
    }
  }
  return out;
}

}  // namespace calepa
