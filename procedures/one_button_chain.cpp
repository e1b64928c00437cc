#include "procedures/one_button_chain.h"

#include "procedures/procedure_controls.h"

namespace tavro {
namespace {

std::function<void()>& ChainedVerify() {
  static std::function<void()> verify;
  return verify;
}

}  // namespace

bool OneButtonRunActive() { return ButtonCaption(kOneButton) == kOneButtonRunning; }

void SetChainedQcVerify(std::function<void()> verify) { ChainedVerify() = std::move(verify); }

void RunChainedQcVerify() {
  if (ChainedVerify()) ChainedVerify()();
}

}  // namespace tavro
