-- The toolkit's manifest.

local kModules = [[
    HxQFCodeLoader HxRxBridge HxRxMainThreadScheduler HxQFRxScheduler blonde DvnDaemonVersion GridRangeUtils
    KSArrayUtilsTest KSBlondeLargeTableTest KSBlondeTest KSBucketBrigade KSBucketBrigadeTest KSData KSDataLuaTest
    KSDate KSDateTest KSDirectoryEnumerator KSFileUtils KSFunctionUtils KSFunctionUtils_memoize KSFunctionUtilsTest
    KSIdGenerator KSIdGeneratorTest KSJsonDecoder KSJsonEncoder KSKeychainService KSLeaks KSLeaksImp KSLifoLater
    KSLogging KSLoggingTest KSLuaDecompiler KSLuaErrorsTest KSLuaGlobalsProtectionTest KSLuaTestCaseTest KSLuaUtils
    KSOptions KSOptionsTest KSPathUtils KSPathUtilsTest KSPCallLoops KSPCallLoopsTest KSPrefs KSPromises
    KSPromisesTest KSRDirectedAcyclicGraph KSRDirectedAcyclicGraphTest KSReactive KSReactiveBinding
    KSReactivePromiseBridge KSReactivePromiseBridgeTest KSReactiveTest KSReactiveTestCase KSRPackedValues
    KSRPackedValuesTest KSStringUtils KSStringUtilsTest KSTableUtils KSTableUtilsTest KSTestUtils
    KSUserdataProxyTest KpCatalogPaths KpIxCatalog LuaPatchStringFormatTest IxAccountService IxCatalogUrls
    IxCentralUploadTask IxUser Rx QFArguments QFArguments_uuid QFArguments_uuidTest QFArgumentsTest QFAsyncTestCase
    QFCapabilities QFCatModelForwarderTest QFCatPixelPathGenerator QFCatImportConstants QFCatImportDuplicateFiles
    QFCatRenderSize QFCatSyncStatus QFCloseSupport QFCloseSupportTest QFConflictResolver QFDeviceInfo
    QFDeviceInfoTest QFDiagnosticLog QFDigest QFDigestTest QFDocStore QFFileUtils QFFindSymbolInUniverse
    QFFiniteStateMachine QFFunctionUtils QFHttpClient QFIdleTest QFOhrAppIdentity QFIndexStore QFLeakCheck
    QFLimboTest QFLocalizationUtils QFLogger QFLoggerTest QFLoginProcess QFLuaTestLoader QFLuaTestRunner
    QFObjectProxy QFIxAlbumAssetAutoDeleter QFIxAlbumAssetUploader QFIxBinaryUploader QFIxBinaryUploadUtils
    QFIxCatalog QFIxCatalogSpec QFIxSyncPeer QFIxSyncStatus QFIxUser QFPackedValuesTest QFPerformanceReport
    QFPerformanceUtils QFPlatformInfo QFQueryDrivenWorkQueueScheduler QFQueueing QFQueueingTest QFRequestDispatcher
    QFRequestTestHandler QFRingBuffer QFRxEventBridge QFRxPromiseBridge QFRxRunUntilDone QFRxScheduler QFRtmfpClient
    QFRtmfpPartnerSession QFSortOrderStrings QFSyncAgent QFTableArchiving QFTableMerge QFTimer QFTimerTest
    QFTroubleshootingLog QFTroubleshootingLogImp QFUnknown QFURI QFURITest QFVarArgsTest QFWorkerThread
    QFWorkerThreadTest QFXmp QFXmpTest QFZString QFZStringTest QFCatInit QFCatFormattedMetadata
    QFCatSearchByTextConstants QFCatUndo QFIxContentTypes QFCatImportManifestBase QFCatImportManifest
    QFCatImportManifestStatus QFCatImportManifestConstants QFCatImportManifestQueriesUtils
]]

-- These are listed without their extension.
local kBareNames = { QFCatImportConstants = true, QFCatImportDuplicateFiles = true, QFIndexStore = true }

local exports = {}
for name in kModules:gmatch("%S+") do
    exports[name] = kBareNames[name] and name or name .. ".lua"
end

return {
    HxToolkitIdentifier = "com.vexor.quendalfoundation",
    HxExports = exports,
    require_from_foundation = { KSData = 1 },
    VERSION = { major = 2, minor = 1, revision = 0, build = "20181129-0106-61a316d" },
}
