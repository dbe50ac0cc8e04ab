-- Run by qfhost in either mode: every native module of every namespace must load.

local kModules = {
    core = [[blondeImp QFAppMemoryUsage QFDiagnosticLogNative QFFileLogger QFLoggerImp KSLuaErrors sample.native
        KSDataImp QFCurrentThread QFMessagingProcessor QFMessagingRequest KSDateImp KSKeychainManager KSPathUtilsImp
        KSPrefsImp QFDeviceInfoImp QFFileUtilsImp QFInsomniaImp QFFolderWalkerImp QFLocalizationUtilsImp
        QFPlatformInfoImp QFAsyncFileUtilsImp KSStringUtilsImp QFSortOrderStringsImp QFTableArchivingImp KSArrayUtils
        KSIdGeneratorImp KSTableUtilsImp KSUserdataProxy QFArgumentsImp QFConfiguration QFCapabilitiesImp QFDigestImpl
        QFQueueingImp QFRatioImp QFAsyncDigestImp QFVarArgs QFModels]],
    sqlite = "QFSQLiteDatabaseImp QFSQLiteSetLogicImp KSDataCacheServiceImp QFIxAssetInfoImp",
    web = "QFHttpClientImp_native QFHttpClientImp_curl QFBonjourImpRx_native QFReachabilityImp QFJsonValidatorImp rapidjson",
    rtmfp = "QFRtmfpInstanceImp",
    imaging = "KSImageUtils KSJpegDecodeService QFXmpImp",
    tests = "QFLuaTestRunner_imp QFLuaTestLoader_imp QFRxNativeObservableExamples QFSQLiteDatabaseTestUtils",
}

for _, names in pairs(kModules) do
    for name in names:gmatch("%S+") do
        assert(package.preload[name], name .. " is not registered")
        assert(type(require(name)) ~= "boolean", name .. " gave nothing")
    end
end
