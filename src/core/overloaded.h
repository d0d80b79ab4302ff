#pragma once

// The visitor of a variant made of one lambda per alternative:
// std::visit(Overloaded{[](const A&) {…}, [](const B&) {…}}, value).

namespace calepa {

template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

}  // namespace calepa
