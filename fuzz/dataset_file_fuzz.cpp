// A dataset file as a person may have edited it: it loads or is refused
// with a reason, never both; what loads writes back to a file that loads
// the same, and stores into a transmitter's image without a complaint (the
// load is the one place a bad value is caught before a restore).
#include "datasets/model/dataset_file.h"
#include "fuzz_support.h"

using namespace tavro;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray json(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const DatasetLoad load = DatasetFromJson(json);
  FUZZ_CHECK(load.dataset.has_value() == load.error.isEmpty());
  if (!load.dataset) return 0;

  const DatasetLoad again = DatasetFromJson(DatasetToJson(*load.dataset));
  if (!again.dataset) std::fprintf(stderr, "written back, refused: %s\n", qPrintable(again.error));
  FUZZ_CHECK(again.dataset.has_value());
  FUZZ_CHECK(*again.dataset == *load.dataset);

  RegisterImage image{};
  const std::optional<QString> refused = ApplyDataset(*load.dataset, image);
  if (refused) std::fprintf(stderr, "loaded, then refused by the image: %s\n", qPrintable(*refused));
  FUZZ_CHECK(!refused);
  return 0;
}
