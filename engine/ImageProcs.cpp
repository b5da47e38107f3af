/*
 * Binds each procedure name to its caption, default priority, effect function and keys, and
 * manages the slots built from that table. A new TImageProcs copies names, captions and priorities
 * into Items; callers then set parameters and switch slots on. RunningOrder picks the enabled
 * slots, and Apply looks the function up again by the slot's name. Slot i must stay the procedure
 * of table row i, because parameter access by name finds the index in the table and uses it on
 * Items.
 */
#include "engine/ImageProcs.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "engine/FilterEffect.h"
#include "engine/GeometryEffects.h"
#include "engine/OverlayEffects.h"
#include "engine/ParamTable.h"
#include "engine/TextEffect.h"
#include "engine/ToneEffects.h"
#include "platform/Error.h"

namespace tw {

// Name, Caption, Priority, Proc, Params.
const std::array<TEffect, EffectCount> Effects{{
    {"Rotate", "Rotate&Flip", 0, EffectRotate, RotateKeys::All},
    {"BC", "Brightness&Contrast", 1, EffectBC, BCKeys::All},
    {"Color", "Adjust Color", 2, EffectColor, ColorKeys::All},
    {"Text", "Text", 3, EffectText, TextKeys::All},
    {"WaterMark", "Watermark", 4, EffectWaterMark, WaterMarkKeys::All},
    {"Resize", "Resize Image", 5, EffectResize, ResizeKeys::All},
    {"Canvas", "Resize Canvas", 6, EffectCanvas, CanvasKeys::All},
    {"Crop", "Crop", 7, EffectCrop, CropKeys::All},
    {"Shadow", "Shadow", 8, EffectShadow, ShadowKeys::All},
    {"Filter", "Filter&Effects", 9, EffectFilter, FilterKeys::All},
}};

namespace {

// The shortest text of at most 15 significant digits, without a decimal point for whole
// numbers; to_chars is locale-independent, so the separator is always '.'.
std::string GeneralNumberText(double value) {
  char buffer[32];  // ample: "-1.23456789012345e-308" is the longest
  auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
  // to_chars writes no terminating zero, so the end comes from result.ptr. Fifteen digits drop
  // binary noise: 0.1 + 0.2 gives "0.3". Whole numbers from 1e15 up take exponent form, "1e+15".
  return std::string(buffer, result.ptr);
}

}  // namespace

TImageProcs::TImageProcs() {
  // Enabled stays false, so a new object runs nothing until a slot is switched on.
  for (std::size_t i = 0; i < Items.size(); ++i) {
    Items[i].Name = Effects[i].Name;
    Items[i].Caption = Effects[i].Caption;
    Items[i].Priority = Effects[i].Priority;
  }
}

namespace {

// The first procedure whose field equals text exactly, or null.
const TImageProc* FindBy(const TArrImageProc& items, std::string TImageProc::*field,
                         std::string_view text) {
  auto found = std::find_if(items.begin(), items.end(),
                            [&](const TImageProc& proc) { return proc.*field == text; });
  // The pointer leads into items itself and is good only as long as that array lives.
  return found == items.end() ? nullptr : &*found;
}

}  // namespace

const TImageProc* TImageProcs::FindByName(std::string_view name) const {
  return FindBy(Items, &TImageProc::Name, name);
}

TImageProc* TImageProcs::FindByName(std::string_view name) {
  // as_const selects the const overload; without it this method would call itself forever. Casting
  // const away is sound because this object is not const here.
  return const_cast<TImageProc*>(std::as_const(*this).FindByName(name));
}

const TImageProc* TImageProcs::FindByCaption(std::string_view caption) const {
  return FindBy(Items, &TImageProc::Caption, caption);
}

TImageProc* TImageProcs::FindByCaption(std::string_view caption) {
  return const_cast<TImageProc*>(std::as_const(*this).FindByCaption(caption));
}

std::size_t ProcedureIndex(std::string_view name) {
  // Searches the table, not the slots, so a slot whose Name was changed is still reached by its
  // table name, while FindByName goes by the slot's current Name.
  for (std::size_t i = 0; i < Effects.size(); ++i)
    if (Effects[i].Name == name) return i;
  throw TError("Unknown image procedure: " + std::string(name));
}

const TImageProc& TImageProcs::Proc(std::string_view name) const {
  return Items[ProcedureIndex(name)];
}

TImageProc& TImageProcs::Proc(std::string_view name) {
  return const_cast<TImageProc&>(std::as_const(*this).Proc(name));
}

std::string TImageProcs::GetParamStr(std::string_view proc, std::string_view key,
                                     std::string_view defaultValue) const {
  return Proc(proc).Params.GetStr(key, defaultValue);
}

int TImageProcs::GetParamInt(std::string_view proc, std::string_view key, int defaultValue) const {
  return Proc(proc).Params.GetInt(key, defaultValue);
}

bool TImageProcs::GetParamBool(std::string_view proc, std::string_view key,
                               bool defaultValue) const {
  return Proc(proc).Params.GetBool(key, defaultValue);
}

void TImageProcs::SetParamStr(std::string_view proc, std::string_view key, std::string_view value) {
  Proc(proc).Params.SetStr(key, value);
}

void TImageProcs::SetParamBool(std::string_view proc, std::string_view key, bool value) {
  Proc(proc).Params.SetBool(key, value);
}

void TImageProcs::SetParamFloat(std::string_view proc, std::string_view key, double value) {
  Proc(proc).Params.SetStr(key, GeneralNumberText(value));
}

void TImageProc::Apply(TVectorView& view) const {
  // The lookup happens only for an enabled slot, so an unknown Name in a disabled one raises no
  // error.
  if (Enabled) FindEffect(Name)(view, Params);
}

std::vector<const TImageProc*> RunningOrder(const TImageProcs& procs) {
  std::vector<const TImageProc*> order;
  // One pass per priority keeps table order among equals without a sort: with Resize set to 0
  // beside Rotate at 0, Rotate still runs first. The pointers lead into procs.Items, so procs must
  // outlive the result.
  for (int priority = 0; priority < procs.Count(); ++priority)
    for (const TImageProc& proc : procs.Items)
      if (proc.Enabled && proc.Priority == priority) order.push_back(&proc);
  return order;
}

}  // namespace tw
