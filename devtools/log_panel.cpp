/*
 * Builds the inspector panel that shows log lines and analytics events in two tabs. Both tabs go
 * through FilteredList, which draws the filter box, the scrolled region and the count, and calls
 * back for the lines themselves. The filter texts live in a shared block held by the panel's
 * callback, so they last from frame to frame.
 */
#include "devtools/log_panel.h"

#include <imgui.h>

#include <array>
#include <memory>

namespace kb::devtools {

namespace {

using FilterText = std::array<char, 128>;

ImVec4 LevelColour(LogLevel level) {
  switch (level) {
    case LogLevel::Warning:
      return ImVec4(1.0f, 0.8f, 0.3f, 1.0f);
    case LogLevel::Error:
      return ImVec4(1.0f, 0.45f, 0.35f, 1.0f);
    case LogLevel::Info:
      break;
  }
  return ImGui::GetStyleColorVec4(ImGuiCol_Text);
}

// The filter box, then the list in a scrolled region below it; `draw(filter)` writes the lines
// and gives how many it wrote.
template <class DrawLines>
void FilteredList(FilterText& filter, size_t kept, DrawLines&& drawLines) {
  ImGui::SetNextItemWidth(-1);
  ImGui::InputTextWithHint("##filter", "filter", filter.data(), filter.size());
  // A negative height leaves that much room below the region, here one text line for the count.
  ImGui::BeginChild("lines", ImVec2(0, -ImGui::GetTextLineHeightWithSpacing()), false,
                    ImGuiWindowFlags_HorizontalScrollbar);
  // Read before the lines are drawn, so it tells where the user had scrolled to. A list too short
  // to scroll compares 0 with 0 and counts as at the bottom.
  const bool atBottom = ImGui::GetScrollY() >= ImGui::GetScrollMaxY();
  const size_t shown = drawLines(std::string_view(filter.data()));
  if (atBottom) ImGui::SetScrollHereY(1.0f);
  ImGui::EndChild();
  ImGui::Text("%zu of the %zu kept", shown, kept);
}

void DrawLogLines(const LogLines& lines, FilterText& filter) {
  FilteredList(filter, lines.size(), [&](std::string_view text) {
    size_t shown = 0;
    lines.ForEachMatching(text, [&](const LogEntry& line) {
      ImGui::PushStyleColor(ImGuiCol_Text, LevelColour(line.level));
      // Drawn unformatted, so a % in a logged line is plain text.
      ImGui::TextUnformatted(line.text.data(), line.text.data() + line.text.size());
      ImGui::PopStyleColor();
      ++shown;
    });
    return shown;
  });
}

void DrawEvents(const EventLines& events, FilterText& filter) {
  FilteredList(filter, events.size(), [&](std::string_view text) {
    size_t shown = 0;
    events.ForEachMatching(text, [&](const EventEntry& event) {
      ImGui::TextDisabled("%s", event.service.c_str());
      ImGui::SameLine();
      ImGui::TextUnformatted(event.name.data(), event.name.data() + event.name.size());
      if (!event.parameters.empty()) {
        ImGui::SameLine();
        ImGui::TextUnformatted(event.parameters.data(), event.parameters.data() + event.parameters.size());
      }
      ++shown;
    });
    return shown;
  });
}

struct Filters {
  FilterText log{}, events{};
};

}  // namespace

InspectorPanel MakeLogPanel(const LogLines& lines, const EventLines& events) {
  // Shared because the callback can be copied: all copies edit the same texts, which live as long
  // as the last copy.
  auto filters = std::make_shared<Filters>();
  const auto draw = [&lines, &events, filters](Engine&) {
    if (!ImGui::BeginTabBar("kinds")) return;
    if (ImGui::BeginTabItem("Engine log")) {
      DrawLogLines(lines, filters->log);
      ImGui::EndTabItem();
    }
    if (ImGui::BeginTabItem("Analytics events")) {
      DrawEvents(events, filters->events);
      ImGui::EndTabItem();
    }
    ImGui::EndTabBar();
  };
  // At the bottom right, below the gun.
  return {"Log", draw, 0.545f, 0.8f, 0.44f, 0.19f};
}

}  // namespace kb::devtools
