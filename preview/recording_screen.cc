#include "preview/recording_screen.h"

#include <algorithm>

void PrintTo(const graphics_call& call, std::ostream* out) {
  *out << call.operation << '(';
  const char* separator = "";
  for (int argument : call.arguments) {
    *out << separator << argument;
    separator = ", ";
  }
  if (!call.text.empty() || call.operation == "initgraph" || call.operation == "outtextxy") {
    *out << separator << '"' << call.text << '"';
  }
  *out << ')';
}

int recording_screen::registerbgidriver(display_driver driver) {
  calls.push_back({"registerbgidriver", {static_cast<int>(driver)}, ""});
  return register_result;
}

void recording_screen::initgraph(int& graphdriver, int& graphmode, std::string_view driver_path) {
  calls.push_back({"initgraph", {graphdriver, graphmode}, std::string(driver_path)});
  if (start_up_result != graphics_ok) return;
  graphdriver = found_adapter;
  graphmode = found_mode;
}

int recording_screen::graphresult() {
  calls.push_back({"graphresult", {}, ""});
  return start_up_result;
}

void recording_screen::closegraph() { calls.push_back({"closegraph", {}, ""}); }

int recording_screen::getmaxx() {
  calls.push_back({"getmaxx", {}, ""});
  return max_x;
}

int recording_screen::getmaxy() {
  calls.push_back({"getmaxy", {}, ""});
  return max_y;
}

void recording_screen::setcolor(int colour) { calls.push_back({"setcolor", {colour}, ""}); }

void recording_screen::circle(int x, int y, int radius) {
  calls.push_back({"circle", {x, y, radius}, ""});
}

void recording_screen::outtextxy(int x, int y, std::string_view text) {
  calls.push_back({"outtextxy", {x, y}, std::string(text)});
}

int recording_screen::getch() {
  calls.push_back({"getch", {}, ""});
  if (keys.empty()) return 0;
  const int key = keys[std::min(keys_taken_++, keys.size() - 1)];
  if (key == screen_changed && changes_made_ < sizes_after_change.size()) {
    max_x = sizes_after_change[changes_made_][0];
    max_y = sizes_after_change[changes_made_][1];
    ++changes_made_;
  }
  return key;
}

void recording_screen::restorecrtmode() { calls.push_back({"restorecrtmode", {}, ""}); }
