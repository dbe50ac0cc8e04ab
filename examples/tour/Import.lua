-- The model of the tour: it shares a folder's photos among workers, catalogues their answers and posts its progress.

local Processor = require "QFMessagingProcessor"
local Request = require "QFMessagingRequest"
local Walker = require "QFFolderWalkerImp"

local kWorkers = 3

return function(folder, cataloguePath)
    local model, requests, done = {}, {}, 0

    local catalogue = require("QFSQLiteDatabaseImp").makeDatabase(cataloguePath)
    catalogue:exec("CREATE TABLE photos(name, path, sidecar, width, height, digest)")
    local insert = catalogue:prepare("INSERT INTO photos VALUES (?, ?, ?, ?, ?, ?)")

    local function onAnswer(_, _, selector, photo)
        if selector ~= "photo" then return model.stub:_postError(tostring(photo)) end
        insert:bindByPosition(photo.name, photo.path, photo.sidecar, photo.width, photo.height, photo.digest)
        insert:runToCompletion()
        done = done + 1
        model.stub:_postData(done, #requests, photo.name)
        if done < #requests then return end

        insert:finalize()
        catalogue:close()
        model.stub:_closeModelStub()
    end

    function model:start()
        self.stub:_setDeliverAllValues()
        require("QFCurrentThread").registerResponseDispatchHandler(onAnswer)
        for path in Walker.nextFile, Walker.create(folder, true) do
            if path:find("%.jpg$") then
                -- An open request keeps its worker running.
                local worker = Processor.createForId("tour/Inspector.lua :: " .. #requests % kWorkers)
                requests[#requests + 1] = Request.create(worker, "inspect", path)
            end
        end
    end

    return model
end
