// A tiny library the tests load by its Windows name ("RtlProbe.dll").
extern "C" __attribute__((visibility("default"))) int RtlProbeAnswer() {
    return 42;
}
