/*
 * Draws the scene lists, the selected object or data asset and the engine state as ImGui widgets.
 * Values are read anew each frame into rows; a widget changes a copy, and a changed copy is
 * written back at once. For fields, the write returns a refusal text that Report keeps for
 * DrawSelected to show. DrawTree sets the selection that DrawSelected reads, and an object and an
 * asset are never selected together. Text half typed into a field is the one value kept from frame
 * to frame, in _typing, until it is entered or the field loses focus.
 */
#include "devtools/inspector_panels.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <vector>

#include "devtools/component_editor.h"
#include "devtools/engine_state.h"
#include "devtools/inspector.h"
#include "devtools/scene_tree.h"
#include "platform/engine/engine_core.h"
#include "platform/engine/log.h"

namespace kb::devtools {
namespace {

const ImVec4 kRefusalColour{1.0f, 0.45f, 0.4f, 1.0f};
const ImVec4 kInactiveColour{0.55f, 0.55f, 0.55f, 1.0f};

// Falls back to the number as text when the layer is out of range or its name is empty, so there
// is always something to show.
std::string LayerName(Engine& engine, int layer) {
  const std::vector<std::string>& names = engine.settings().layerNames;
  if (layer >= 0 && static_cast<size_t>(layer) < names.size() && !names[static_cast<size_t>(layer)].empty())
    return names[static_cast<size_t>(layer)];
  return std::to_string(layer);
}

// Mask 5 has bits 0 and 2 set: with layer 0 named "Ground" and layer 2 unnamed it reads "Ground,
// 2".
std::string MaskPreview(Engine& engine, uint32_t mask) {
  if (mask == 0) return "Nothing";
  if (mask == 0xFFFFFFFFu) return "Everything";
  std::string text;
  for (int layer = 0; layer < 32; ++layer)
    if ((mask >> layer) & 1u) text += (text.empty() ? "" : ", ") + LayerName(engine, layer);
  return text;
}

}  // namespace

// Clears the asset, which DrawSelected would otherwise show first, and drops text typed for the
// previous selection. Null leaves nothing selected.
void ScenePanels::Select(GameObject* object) {
  _selected = object;
  _selectedAsset.Reset();
  _typing.clear();
}

void ScenePanels::SelectAsset(DataAsset* asset) {
  _selected = nullptr;
  _selectedAsset.ResetTo(asset);
  _typing.clear();
}

// Takes the result of every field write, good or refused: an empty text wipes the last message. A
// drag writes on each frame it moves, so one that is refused logs a warning for each of them.
void ScenePanels::Report(const std::string& refusal) {
  _message = refusal;
  if (!refusal.empty()) Log::Warning("inspector: " + refusal);
}

void ScenePanels::DrawTree(Engine& engine) {
  ImGui::RadioButton("scene", &_list, 0);
  ImGui::SameLine();
  ImGui::RadioButton("templates", &_list, 1);
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("An edit of a template reaches the copies made after it");
  ImGui::SameLine();
  ImGui::RadioButton("data", &_list, 2);
  ImGui::SetNextItemWidth(-1);
  // One filter serves all three lists. It is a plain, case-sensitive search within the name, or
  // within the path for data assets.
  ImGui::InputTextWithHint("##filter", "filter by name", &_filter);
  if (_list == 2) {
    DrawAssetList(engine);
    return;
  }
  constexpr ImGuiTableFlags kTable = ImGuiTableFlags_ScrollY | ImGuiTableFlags_RowBg |
                                     ImGuiTableFlags_Resizable | ImGuiTableFlags_SizingStretchProp;
  // EndTable may only follow a BeginTable that returned true, hence the early return.
  if (!ImGui::BeginTable("objects", 4, kTable)) return;
  ImGui::TableSetupScrollFreeze(0, 1);
  ImGui::TableSetupColumn("on", ImGuiTableColumnFlags_WidthFixed);
  ImGui::TableSetupColumn("name", ImGuiTableColumnFlags_WidthStretch, 2.6f);
  ImGui::TableSetupColumn("tag", ImGuiTableColumnFlags_WidthStretch, 1.4f);
  ImGui::TableSetupColumn("layer", ImGuiTableColumnFlags_WidthStretch, 1.4f);
  ImGui::TableHeadersRow();
  for (const SceneRow& row : _list == 1 ? TemplateRows(engine) : SceneRows(engine)) {
    if (!_filter.empty() && row.name.find(_filter) == std::string::npos) continue;
    // The object's address makes the row's ID, so objects that share a name remain separate rows
    // to ImGui.
    ImGui::PushID(row.object);
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    ImGui::TextUnformatted(row.active ? "x" : "-");
    ImGui::TableNextColumn();
    // ImGui takes an indent of exactly 0 as its default spacing, so the extra 0.01 keeps roots at
    // the left edge: depth 0 gives 0.01 and depth 2 gives 20.01. With a filter on, a row's parent
    // may be hidden, so the rows are listed flat.
    if (_filter.empty()) ImGui::Indent(10.0f * static_cast<float>(row.depth) + 0.01f);
    if (!row.active) ImGui::PushStyleColor(ImGuiCol_Text, kInactiveColour);
    if (ImGui::Selectable(row.name.c_str(), row.object == _selected.Get(),
                          ImGuiSelectableFlags_SpanAllColumns))
      Select(row.object);
    // Must undo the same amount under the same condition as above, or the following rows would
    // drift sideways.
    if (_filter.empty()) ImGui::Unindent(10.0f * static_cast<float>(row.depth) + 0.01f);
    ImGui::TableNextColumn();
    ImGui::TextUnformatted(row.tag.c_str());
    ImGui::TableNextColumn();
    ImGui::TextUnformatted(LayerName(engine, row.layer).c_str());
    // Popped only after the layer column, so name, tag and layer of an inactive object are all
    // grey.
    if (!row.active) ImGui::PopStyleColor();
    ImGui::PopID();
  }
  ImGui::EndTable();
}

void ScenePanels::DrawAssetList(Engine& engine) {
  if (!ImGui::BeginListBox("##assets", ImVec2(-1, -1))) return;
  for (DataAsset* asset : engine.assets().LoadedDataAssets()) {
    const std::string& path = asset->assetPath();
    if (!_filter.empty() && path.find(_filter) == std::string::npos) continue;
    if (ImGui::Selectable(path.c_str(), asset == _selectedAsset.GetObject())) SelectAsset(asset);
  }
  ImGui::EndListBox();
}

void ScenePanels::DrawAsset(Engine& engine, Object& asset) {
  ImGui::TextUnformatted(EditPlace(asset).c_str());
  ImGui::PushStyleColor(ImGuiCol_Text, kInactiveColour);
  ImGui::TextWrapped("%s: the game reads an edit when it next uses it", asset.Type().name.c_str());
  ImGui::PopStyleColor();
  for (const FieldRow& row : ReadFields(engine, asset)) {
    // The field's address scopes the widget IDs. DrawText labels each record or list box "##json",
    // so without this scope two such fields would share one ID.
    ImGui::PushID(row.field);
    DrawField(engine, asset, row);
    ImGui::PopID();
  }
}

void ScenePanels::DrawObjectHeader(Engine& engine, GameObject& object) {
  bool active = object.activeSelf();
  // Switches the object directly, with no refusal to report, unlike the field edits.
  if (ImGui::Checkbox("##active", &active)) object.SetActive(active);
  ImGui::SameLine();
  ImGui::TextUnformatted(object.name().c_str());
  ImGui::Text("tag %s   layer %s", object.tag().empty() ? "-" : object.tag().c_str(),
              LayerName(engine, object.layer()).c_str());
}

void ScenePanels::DrawTransform(GameObject& object) {
  if (!ImGui::CollapsingHeader("Transform", ImGuiTreeNodeFlags_DefaultOpen)) return;
  TransformValue value = ReadTransform(object.transform());
  // Each drag edits three floats starting at x, so x, y and z must lie next to each other in that
  // order.
  bool changed = ImGui::DragFloat3("position", &value.position.x, 0.05f);
  // The |= matters: with || a change to the position would skip the call, and the rotation row
  // would vanish for that frame.
  changed |= ImGui::DragFloat3("rotation", &value.rotation.x, 0.5f);
  changed |= ImGui::DragFloat3("scale", &value.scale.x, 0.01f);
  if (changed) WriteTransform(object.transform(), value);
}

// Returns true only on the frame Enter is pressed, with the text in typed. While the box is active
// its text comes from _typing, so a value the game changes meanwhile does not overwrite it. Enter
// or a loss of focus erases the entry, and the next frame shows the field's real value again;
// clicking away therefore discards the edit. The key holds addresses, so the owner and its
// FieldInfo must stay in place between frames.
bool ScenePanels::DrawText(const void* owner, const FieldInfo& field, const std::string& current,
                           std::string& typed) {
  const std::pair<const void*, const void*> key{owner, &field};
  auto it = _typing.find(key);
  std::string buffer = it != _typing.end() ? it->second : current;
  bool entered = false;
  const FieldKind kind = field.type.kind;
  if (kind == FieldKind::Struct || kind == FieldKind::List) {
    // A record or a list as the file has it, a few lines high; Enter applies it, Ctrl+Enter
    // starts a new line.
    ImGui::TextUnformatted(field.name.c_str());
    entered = ImGui::InputTextMultiline(
        "##json", &buffer, ImVec2(-1, ImGui::GetTextLineHeight() * 10),
        ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_CtrlEnterForNewLine);
  } else {
    entered = ImGui::InputText(field.name.c_str(), &buffer, ImGuiInputTextFlags_EnterReturnsTrue);
  }
  if (ImGui::IsItemActive() && !entered)
    _typing[key] = buffer;
  else
    _typing.erase(key);
  if (entered) typed = buffer;
  return entered;
}

void ScenePanels::DrawReference(Engine& engine, Object& owner, const FieldRow& row) {
  const FieldInfo& field = *row.field;
  const std::string preview = row.value.name.empty() ? "None" : row.value.name;
  // The candidates are gathered only while the list is open; a closed one costs no search.
  if (!ImGui::BeginCombo(field.name.c_str(), preview.c_str())) return;
  if (ImGui::Selectable("None", row.value.name.empty()))
    Report(WriteReference(engine, owner, field, static_cast<GameObject*>(nullptr)));
  for (GameObject* candidate : ReferenceCandidates(engine, field)) {
    ImGui::PushID(candidate);
    // The label is the whole path, which tells apart objects of the same name, while the highlight
    // compares names alone.
    if (ImGui::Selectable(ObjectPath(*candidate).c_str(), candidate->name() == row.value.name))
      Report(WriteReference(engine, owner, field, candidate));
    ImGui::PopID();
  }
  ImGui::EndCombo();
}

void ScenePanels::DrawMask(Engine& engine, Object& owner, const FieldRow& row) {
  const FieldInfo& field = *row.field;
  if (!ImGui::BeginCombo(field.name.c_str(), MaskPreview(engine, row.value.mask).c_str())) return;
  const std::vector<std::string>& names = engine.settings().layerNames;
  for (size_t layer = 0; layer < names.size() && layer < 32; ++layer) {
    const uint32_t bit = 1u << layer;
    // Unnamed layers are hidden unless their bit is set, so a set bit can still be seen and
    // cleared.
    if (names[layer].empty() && !(row.value.mask & bit)) continue;
    bool on = (row.value.mask & bit) != 0;
    ImGui::PushID(static_cast<int>(layer));
    if (ImGui::Checkbox(LayerName(engine, static_cast<int>(layer)).c_str(), &on)) {
      FieldValue value = row.value;
      // Changes one bit and keeps the rest, including bits of layers past the end of the name
      // list. From mask 5, ticking layer 1 gives 7 and unticking layer 0 gives 4.
      value.mask = on ? value.mask | bit : value.mask & ~bit;
      Report(WriteField(engine, owner, field, value));
    }
    ImGui::PopID();
  }
  ImGui::EndCombo();
}

// Strings, asset paths, records and lists: typed as a file has them, applied on Enter.
void ScenePanels::DrawTextField(Engine& engine, Object& owner, const FieldRow& row) {
  const FieldInfo& field = *row.field;
  FieldValue value = row.value;
  const FieldKind kind = field.type.kind;
  // A field that cannot be edited is shown as a label; an event list shows its name text, the
  // others their JSON.
  if (!row.editable) {
    ImGui::LabelText(field.name.c_str(), "%s",
                     kind == FieldKind::EventList ? value.name.c_str() : value.json.c_str());
    return;
  }
  const bool lines = kind == FieldKind::Struct || kind == FieldKind::List;
  const std::string shown =
      kind == FieldKind::AssetRef ? value.name : (lines ? PrettyJson(value.json) : value.json);
  std::string typed;
  if (!DrawText(&owner, field, shown, typed)) return;
  // An asset reference is written by the name typed; other kinds hand their text to WriteFieldJson
  // as it stands.
  if (kind == FieldKind::AssetRef) {
    value.name = typed;
    Report(WriteField(engine, owner, field, value));
  } else {
    Report(WriteFieldJson(engine, owner, field, typed));
  }
}

// The simple kinds edit the local copy and share the write at the end. Masks, references and text
// fields draw and write for themselves, so they return before it.
void ScenePanels::DrawField(Engine& engine, Object& owner, const FieldRow& row) {
  const FieldInfo& field = *row.field;
  FieldValue value = row.value;
  const char* label = field.name.c_str();
  bool changed = false;
  switch (field.type.kind) {
    case FieldKind::Bool:
      changed = ImGui::Checkbox(label, &value.flag);
      break;
    case FieldKind::Int:
    case FieldKind::Byte:
      // Waits for Enter, so typing 120 does not write 1 and 12 on the way; the step buttons apply
      // at once.
      changed = ImGui::InputInt(label, &value.number, 1, 10, ImGuiInputTextFlags_EnterReturnsTrue);
      break;
    case FieldKind::Float:
      changed = ImGui::DragFloat(label, value.numbers, 0.01f);
      break;
    case FieldKind::Vector2:
      changed = ImGui::DragFloat2(label, value.numbers, 0.01f);
      break;
    case FieldKind::Vector3:
      changed = ImGui::DragFloat3(label, value.numbers, 0.01f);
      break;
    case FieldKind::Quaternion:
      // Edited as three numbers, not four, at the same drag speed as the rotation in
      // DrawTransform.
      changed = ImGui::DragFloat3(label, value.numbers, 0.5f);
      break;
    case FieldKind::Color:
      changed = ImGui::ColorEdit4(label, value.numbers, ImGuiColorEditFlags_Float);
      break;
    case FieldKind::Enum:
      if (ImGui::BeginCombo(label, value.name.c_str())) {
        for (const auto& [name, number] : field.type.enumInfo->values)
          if (ImGui::Selectable(name.c_str(), name == value.name)) {
            // Only the name carries the choice to WriteField; the number listed beside it is not
            // used here.
            value.name = name;
            changed = true;
          }
        ImGui::EndCombo();
      }
      break;
    case FieldKind::LayerMask:
      DrawMask(engine, owner, row);
      return;
    case FieldKind::GameObjectRef:
    case FieldKind::ComponentRef:
      DrawReference(engine, owner, row);
      return;
    default:
      DrawTextField(engine, owner, row);
      return;
  }
  if (changed) Report(WriteField(engine, owner, field, value));
}

void ScenePanels::DrawSelected(Engine& engine) {
  GameObject* object = _selected.Get();
  if (!_message.empty()) {
    ImGui::PushStyleColor(ImGuiCol_Text, kRefusalColour);
    ImGui::TextWrapped("%s", _message.c_str());
    ImGui::PopStyleColor();
  }
  // Room for the longest field names beside the widgets.
  ImGui::PushItemWidth(-ImGui::GetFontSize() * 8.5f);
  // The asset is tested first, so it wins over the object.
  if (Object* asset = _selectedAsset.GetObject()) {
    DrawAsset(engine, *asset);
    ImGui::PopItemWidth();
    return;
  }
  if (!object) {
    ImGui::TextWrapped("Select an object in the scene tree, or click it in the scene.");
    ImGui::PopItemWidth();
    return;
  }
  DrawObjectHeader(engine, *object);
  DrawTransform(*object);
  for (const ComponentRows& entry : ReadComponents(engine, *object)) {
    Component& component = *entry.component;
    // Two components of the same type have the same header and the same "enabled" box, so the
    // component's address keeps their IDs apart.
    ImGui::PushID(&component);
    if (ImGui::CollapsingHeader(component.Type().name.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) {
      bool enabled = component.enabled();
      if (ImGui::Checkbox("enabled", &enabled)) component.SetEnabled(enabled);
      for (const FieldRow& row : entry.fields) {
        ImGui::PushID(row.field);
        DrawField(engine, component, row);
        ImGui::PopID();
      }
    }
    ImGui::PopID();
  }
  ImGui::PopItemWidth();
}

// The state is read once at the top, so a change made by a widget below shows in the text from the
// next frame on.
void DrawEngineState(Engine& engine, FrameGate& gate) {
  const EngineState state = ReadEngineState(engine);
  ImGui::Text("frame %llu, %.2f game s", static_cast<unsigned long long>(state.frame), state.gameTime);
  // A negative entry means no level is running. Entries count from 0 and are shown from 1, so
  // entry 0 reads as 1.
  if (state.catalogueEntry >= 0) {
    ImGui::Text("level %d (catalogue entry %d)", state.level, state.catalogueEntry + 1);
    ImGui::Text("state %s", state.levelState.c_str());
  } else {
    ImGui::Text("level %d (no level running)", state.level);
  }
  ImGui::PushItemWidth(-ImGui::GetFontSize() * 5.5f);
  float scale = state.timeScale;
  if (ImGui::SliderFloat("time scale", &scale, kLeastTimeScale, kMostTimeScale, "%.2f"))
    SetTimeScale(engine, scale);
  float step = state.fixedStep;
  // Applied on Enter, so typing 0.02 does not set a step of 0 on the way.
  if (ImGui::InputFloat("fixed step", &step, 0.001f, 0.01f, "%.4f", ImGuiInputTextFlags_EnterReturnsTrue))
    SetFixedStep(engine, step);
  ImGui::PopItemWidth();
  // The local copy decides both BeginDisabled and EndDisabled. Asking the gate again after Step
  // could give another answer and leave the pair unbalanced.
  bool paused = gate.paused();
  if (ImGui::Checkbox("pause (F5)", &paused)) gate.SetPaused(paused);
  ImGui::SameLine();
  if (!paused) ImGui::BeginDisabled();
  if (ImGui::Button("one frame (F6)")) gate.Step();
  if (!paused) ImGui::EndDisabled();
}

// The panels hold references to scene and gate, so both must live as long as the inspector may
// draw. Places are shares of the window: the tree spans 0.015 to 0.575 across, the engine state
// starts at 0.585, and between 0.31 and 0.6 down nothing is covered at first.
void AddScenePanels(Inspector& inspector, ScenePanels& scene, FrameGate& gate) {
  inspector.AddPanel(
      {"Scene", [&scene](Engine& engine) { scene.DrawTree(engine); }, 0.015f, 0.01f, 0.56f, 0.3f});
  inspector.AddPanel(
      {"Engine", [&gate](Engine& engine) { DrawEngineState(engine, gate); }, 0.585f, 0.01f, 0.4f, 0.17f});
  inspector.AddPanel(
      {"Selected", [&scene](Engine& engine) { scene.DrawSelected(engine); }, 0.015f, 0.6f, 0.52f, 0.39f});
}

}  // namespace kb::devtools
