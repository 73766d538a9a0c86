#include "devtools/prefs_panel.h"

#include <imgui.h>

#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "devtools/prefs_table.h"

namespace kb::devtools {

namespace {

// The store is read again this often while the window is open: the game writes as it plays.
constexpr int kRefreshFrames = 30;

using NumberText = std::array<char, 32>;

struct PrefsPanelState {
  PrefsTable table;
  int framesToRefresh = 0;
  // What each value's box holds; the one being typed into keeps its text, the rest show the store.
  std::map<std::string, NumberText, std::less<>> boxes;
  std::string typingIn;
  std::array<char, 64> newKey{};
  NumberText newValue{};
  std::string said;
  bool saidProblem = false;
};

void Tell(PrefsPanelState& state, const std::string& key, const std::string& text, const PrefsWrite& write) {
  state.saidProblem = !write.message.empty();
  state.said = write.message.empty() ? "Saved " + key + " = " + text : write.message;
}

void WrappedText(const ImVec4& colour, const std::string& text) {
  ImGui::PushStyleColor(ImGuiCol_Text, colour);
  ImGui::TextWrapped("%s", text.c_str());
  ImGui::PopStyleColor();
}

// The value's box; true when Enter was pressed in it.
bool ValueBox(PrefsPanelState& state, const PrefsRow& row) {
  NumberText& box = state.boxes[row.key];
  if (state.typingIn != row.key) std::snprintf(box.data(), box.size(), "%d", row.value);
  ImGui::PushID(row.key.c_str());
  ImGui::SetNextItemWidth(-1);
  const bool enter =
      ImGui::InputText("##value", box.data(), box.size(), ImGuiInputTextFlags_EnterReturnsTrue);
  if (ImGui::IsItemActive())
    state.typingIn = row.key;
  else if (state.typingIn == row.key)
    state.typingIn.clear();
  ImGui::PopID();
  return enter;
}

void NewKeyRow(PrefsPanelState& state) {
  ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x * 0.5f);
  ImGui::InputTextWithHint("##newkey", "new key", state.newKey.data(), state.newKey.size());
  ImGui::SameLine();
  ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x * 0.5f);
  const bool enter = ImGui::InputTextWithHint("##newvalue", "value", state.newValue.data(),
                                              state.newValue.size(), ImGuiInputTextFlags_EnterReturnsTrue);
  ImGui::SameLine();
  if (ImGui::Button("Set") || enter)
    Tell(state, state.newKey.data(), state.newValue.data(),
         state.table.Write(state.newKey.data(), state.newValue.data()));
}

void DrawPrefs(PrefsPanelState& state) {
  if (--state.framesToRefresh <= 0) {
    state.table.Refresh();
    state.framesToRefresh = kRefreshFrames;
  }
  if (const std::string warning = PrefsTable::StoreWarning(); !warning.empty())
    WrappedText(ImVec4(1.0f, 0.8f, 0.3f, 1.0f), warning);
  // What the last write said, above the table, so the row that adds a key stays where it is.
  if (!state.said.empty())
    WrappedText(state.saidProblem ? ImVec4(1.0f, 0.45f, 0.35f, 1.0f) : ImVec4(0.6f, 0.9f, 0.6f, 1.0f),
                state.said);
  const float belowTable = ImGui::GetFrameHeightWithSpacing();
  if (ImGui::BeginTable("prefs", 2,
                        ImGuiTableFlags_Borders | ImGuiTableFlags_RowBg | ImGuiTableFlags_ScrollY |
                            ImGuiTableFlags_Resizable,
                        ImVec2(0, -belowTable))) {
    ImGui::TableSetupScrollFreeze(0, 1);
    ImGui::TableSetupColumn("Key", ImGuiTableColumnFlags_WidthStretch, 1.5f);
    ImGui::TableSetupColumn("Value", ImGuiTableColumnFlags_WidthStretch, 1.0f);
    ImGui::TableHeadersRow();
    std::string entered;  // written once the table is drawn: a write reads the rows again
    for (const PrefsRow& row : state.table.rows()) {
      ImGui::TableNextRow();
      ImGui::TableSetColumnIndex(0);
      ImGui::TextUnformatted(row.key.c_str());
      ImGui::TableSetColumnIndex(1);
      if (ValueBox(state, row)) entered = row.key;
    }
    ImGui::EndTable();
    if (!entered.empty()) {
      const std::string text = state.boxes[entered].data();
      Tell(state, entered, text, state.table.Write(entered, text));
      state.typingIn.clear();
    }
  }
  NewKeyRow(state);
}

}  // namespace

InspectorPanel MakePrefsPanel() {
  auto state = std::make_shared<PrefsPanelState>();
  // Under the engine's state, above the course.
  return {"Preferences", [state](Engine&) { DrawPrefs(*state); }, 0.585f, 0.19f, 0.4f, 0.13f};
}

}  // namespace kb::devtools
