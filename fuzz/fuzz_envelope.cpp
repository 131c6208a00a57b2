// The reply envelope and the JSON readers every parser starts from.
#include "core/json_readers.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Each input is read as a reply under three statuses, so that the envelope readers see the
    // 200, 401 and 500 paths with the same body.
    for (int32_t status : {200, 401, 500}) {
        ApiResponse response = fuzz::Reply(data, size, status);
        NormalizeResponseCode(response, status);
        EnvelopeFailureWithoutData(response);
        FailureText(response, status);
        GetDataArray(response);
        GetDataListArray(response);
        FindQuoteObject(response);
        if (response.json) {
            JsonDocumentPtr keep;
            // The document readers run only when the reply parsed into JSON, since they take the
            // document by reference.
            FindItemArray(*response.json, keep);
            FindItemsArray(*response.json);
            GetDataMember(*response.json);
            const std::string text = JsonToText(*response.json);
            (void)text;
        }
    }
    return 0;
}
